#pragma once
// A vertical list of rows on a scroll view. A data source says how many rows there are, how tall
// each is and which cell shows a row; only the rows in sight have cells, and cells that scroll out
// of sight wait in a pool for dequeueCell(). Rows run from the top down by default. The data source
// is asked nothing until reloadData().

#include <sys/types.h>

#include <map>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

namespace engine {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
    // The cell for row `idx`: typically table->dequeueCell() or a new TableViewCell, then filled
    // for the row. The table sets the cell's index, position and content size. Null leaves a gap.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    // The size of row `idx` (only the height counts); by default cellSizeForTable.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t /*idx*/) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* /*table*/) { return Size::ZERO; }
};

// Scroll events plus taps on rows; every operation does nothing unless overridden.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A touch began and ended on this cell without becoming a drag.
    virtual void tableCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
    // The cell leaves the screen for the reuse pool (its index is still the old row).
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TopDown, BottomUp };

    // Neither is owned; the data source may be set later.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    bool initWithViewSize(const Size& viewSize);

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    // Also the scroll delegate. Not owned; may be null.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return m_tableDelegate; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    // Asks the data source again for the rows, their sizes and the cells in sight. The view keeps
    // its distance from the first row (clamped), so a new, shorter list shows its first rows.
    // Placing the rows is not a scroll: the delegate hears nothing.
    void reloadData();
    // Re-asks the data source for one row's cell when that row is in sight.
    void updateCellAtIndex(ssize_t idx);

    // A cell from the reuse pool (in the release pool; retain or add it), or null when the pool is empty.
    TableViewCell* dequeueCell();
    // The cell showing row `idx`, or null when that row is out of sight.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    ssize_t numberOfCells() const { return static_cast<ssize_t>(m_rowStarts.size()) - 1; }
    // Rectangle of row `idx` in the container's space (zero when out of range).
    Rect rectForRow(ssize_t idx) const;

protected:
    TableView() = default;
    void onOffsetChanged() override;
    void onTouchEnded(Touch* touch) override;

private:
    void updateCellsInSight();
    void recycle(TableViewCell* cell);
    void placeCell(TableViewCell* cell, ssize_t idx);

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    VerticalFillOrder m_fillOrder = VerticalFillOrder::TopDown;
    // Distance of row i's near edge from the first row's, for i = 0..n (the last is the total).
    std::vector<float> m_rowStarts{0.0f};
    std::map<ssize_t, RefPtr<TableViewCell>> m_cellsInSight;
    std::vector<RefPtr<TableViewCell>> m_freeCells;
    bool m_loaded = false;
    bool m_updatingCells = false;
};

}  // namespace engine
