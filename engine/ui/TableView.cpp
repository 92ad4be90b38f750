#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/input/TapRule.h"
#include "engine/input/Touch.h"

namespace engine {

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    auto* table = new TableView();
    if (!table->initWithViewSize(viewSize)) {
        delete table;
        return nullptr;
    }
    table->setDataSource(dataSource);
    table->autorelease();
    return table;
}

bool TableView::initWithViewSize(const Size& viewSize) {
    if (!ScrollView::initWithViewSize(viewSize, nullptr)) return false;
    setDirection(Direction::Vertical);
    getContainer()->setContentSize(viewSize);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == m_fillOrder) return;
    m_fillOrder = order;
    if (m_loaded) reloadData();
}

Rect TableView::rectForRow(ssize_t idx) const {
    if (idx < 0 || idx >= numberOfCells()) return Rect();
    float start = m_rowStarts[idx];
    float height = m_rowStarts[idx + 1] - start;
    float width = getViewSize().width;
    if (m_fillOrder == VerticalFillOrder::BottomUp) return Rect(0, start, width, height);
    float contentHeight = getContainer()->getContentSize().height;
    return Rect(0, contentHeight - start - height, width, height);
}

void TableView::recycle(TableViewCell* cell) {
    if (m_tableDelegate) m_tableDelegate->tableCellWillRecycle(this, cell);
    // No cleanup: the app's row views keep their touch listeners and timers for the next row.
    if (cell->getParent()) cell->removeFromParentAndCleanup(false);
    cell->reset();
    m_freeCells.emplace_back(cell);
}

TableViewCell* TableView::dequeueCell() {
    if (m_freeCells.empty()) return nullptr;
    TableViewCell* cell = m_freeCells.back().get();
    // Hand the cell to the release pool before the pool's reference goes.
    cell->retain();
    cell->autorelease();
    m_freeCells.pop_back();
    return cell;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    auto it = m_cellsInSight.find(idx);
    return it == m_cellsInSight.end() ? nullptr : it->second.get();
}

void TableView::placeCell(TableViewCell* cell, ssize_t idx) {
    Rect r = rectForRow(idx);
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(r.origin);
    cell->setContentSize(r.size);
    if (cell->getParent() != getContainer()) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        getContainer()->addChild(cell);
    }
    m_cellsInSight[idx] = cell;
}

void TableView::reloadData() {
    // Distance of the view's top edge from the first row (top-down), or of its bottom edge from the
    // first row (bottom-up), kept across the reload.
    const Size view = getViewSize();
    const float oldContentHeight = getContainer()->getContentSize().height;
    const Vec2 oldOffset = getContentOffset();
    float keep = 0;
    if (m_loaded)
        keep = m_fillOrder == VerticalFillOrder::TopDown ? oldContentHeight + oldOffset.y - view.height
                                                         : -oldOffset.y;

    std::vector<ssize_t> shown;
    for (auto& entry : m_cellsInSight) shown.push_back(entry.first);
    auto cells = std::move(m_cellsInSight);
    m_cellsInSight.clear();
    for (auto& entry : cells) recycle(entry.second.get());

    ssize_t count = m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0;
    if (count < 0) count = 0;
    m_rowStarts.assign(1, 0.0f);
    m_rowStarts.reserve(static_cast<size_t>(count) + 1);
    for (ssize_t i = 0; i < count; ++i) {
        float h = m_dataSource->tableCellSizeForIndex(this, i).height;
        m_rowStarts.push_back(m_rowStarts.back() + std::max(0.0f, h));
    }
    const float contentHeight = std::max(view.height, m_rowStarts.back());
    getContainer()->setContentSize(Size(view.width, contentHeight));
    m_loaded = true;

    float y = m_fillOrder == VerticalFillOrder::TopDown ? view.height - contentHeight + keep : -keep;
    getContainer()->setPosition(clampOffset(Vec2(0, y)));
    updateCellsInSight();
}

void TableView::updateCellAtIndex(ssize_t idx) {
    auto it = m_cellsInSight.find(idx);
    if (it != m_cellsInSight.end()) {
        RefPtr<TableViewCell> old = it->second;
        m_cellsInSight.erase(it);
        recycle(old.get());
    }
    updateCellsInSight();
}

void TableView::onOffsetChanged() {
    if (m_loaded) updateCellsInSight();
}

void TableView::updateCellsInSight() {
    // The data source may scroll or reload from inside tableCellAtIndex; one pass at a time.
    if (m_updatingCells) return;
    m_updatingCells = true;
    const ssize_t count = numberOfCells();
    const float viewHeight = getViewSize().height;
    const float contentHeight = getContainer()->getContentSize().height;
    // The part of the container in sight, as distances from the first row's edge.
    float bottom = -getContentOffset().y;
    float lo, hi;
    if (m_fillOrder == VerticalFillOrder::TopDown) {
        lo = contentHeight - (bottom + viewHeight);
        hi = contentHeight - bottom;
    } else {
        lo = bottom;
        hi = bottom + viewHeight;
    }
    // Rows overlapping (lo, hi): row i spans [start_i, start_i+1).
    ssize_t first =
        std::upper_bound(m_rowStarts.begin() + 1, m_rowStarts.end(), lo) - (m_rowStarts.begin() + 1);
    ssize_t last =
        (std::lower_bound(m_rowStarts.begin(), m_rowStarts.end() - 1, hi) - m_rowStarts.begin()) - 1;
    first = std::max<ssize_t>(0, first);
    last = std::min(last, count - 1);

    for (auto it = m_cellsInSight.begin(); it != m_cellsInSight.end();) {
        if (it->first < first || it->first > last) {
            RefPtr<TableViewCell> cell = it->second;
            it = m_cellsInSight.erase(it);
            recycle(cell.get());
        } else {
            ++it;
        }
    }
    for (ssize_t i = first; i <= last && m_dataSource; ++i) {
        if (m_cellsInSight.count(i)) continue;
        // Rows of zero height are never in sight.
        if (m_rowStarts[i + 1] <= m_rowStarts[i]) continue;
        TableViewCell* cell = m_dataSource->tableCellAtIndex(this, i);
        if (!cell) continue;
        // The data source handed back a cell that is still in the pool: take it out.
        m_freeCells.erase(std::remove_if(m_freeCells.begin(), m_freeCells.end(),
                                         [cell](const RefPtr<TableViewCell>& c) { return c.get() == cell; }),
                          m_freeCells.end());
        placeCell(cell, i);
    }
    m_updatingCells = false;
}

void TableView::onTouchEnded(Touch* touch) {
    // Still on the scrolling axis is not enough: a drag across the list is no tap either.
    bool tap = isTouchStill() && isTap(touch);
    ScrollView::onTouchEnded(touch);
    if (!tap || !m_tableDelegate) return;
    if (!getViewRect().containsPoint(touch->getLocation())) return;
    for (auto& entry : m_cellsInSight) {
        TableViewCell* cell = entry.second.get();
        Vec2 p = cell->convertToNodeSpace(touch->getLocation());
        if (Rect(Vec2(), cell->getContentSize()).containsPoint(p)) {
            RefPtr<TableViewCell> hold(cell);
            m_tableDelegate->tableCellTouched(this, cell);
            return;
        }
    }
}

}  // namespace engine
