#pragma once
// The row view a table cell carries, for the list screens' data sources.

#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

// The row view of the cell for the next row, and in `cell` that cell: a cell the table hands back
// for reuse keeps its row (the child tagged `tag`); otherwise a new cell gets the row `makeRow()`
// returns, tagged `tag`. Null (with the new cell) when `makeRow` gives none.
template <typename Row, typename MakeRow>
Row* reuseOrMakeRow(engine::TableView* table, int tag, engine::TableViewCell*& cell, MakeRow makeRow) {
    cell = table->dequeueCell();
    Row* row = cell ? dynamic_cast<Row*>(cell->getChildByTag(tag)) : nullptr;
    if (row) return row;
    cell = engine::TableViewCell::create();
    row = makeRow();
    if (!row) return nullptr;
    row->setTag(tag);
    cell->addChild(row);
    return row;
}
