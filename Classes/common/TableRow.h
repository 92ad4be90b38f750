#pragma once
// The row view a table cell carries, for the list screens' data sources.

#include "engine/base/Types.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

// The row view of the cell for the next row, and in `cell` that cell: a cell the table hands back
// for reuse keeps its row (the child tagged `tag`); otherwise a new cell gets a new Row of `size`
// (Row::createWithFrame at the cell's origin) that tells `delegate`, tagged `tag`. Null (with the
// new cell) when the row cannot be made.
template <typename Row, typename Delegate>
Row* reuseOrMakeRow(engine::TableView* table, int tag, const engine::Size& size, Delegate* delegate,
                    engine::TableViewCell*& cell) {
    cell = table->dequeueCell();
    Row* row = cell ? dynamic_cast<Row*>(cell->getChildByTag(tag)) : nullptr;
    if (row) return row;
    cell = engine::TableViewCell::create();
    row = Row::createWithFrame(engine::Rect(0, 0, size.width, size.height));
    if (!row) return nullptr;
    row->setDelegate(delegate);
    row->setTag(tag);
    cell->addChild(row);
    return row;
}
