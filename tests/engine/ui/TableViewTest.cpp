// Table view: rows and sizes from the data source, top-down fill, cell reuse, reload, row taps.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/ui/TableView.h"
#include "tests/engine/ui/WidgetFixture.h"

using namespace engine;
using engine::widgets_testing::TapProbe;

namespace {

// Rows of the given heights; each cell holds a TapProbe row view (tag 1001), as the app's do.
struct Rows : TableViewDataSource, TableViewDelegate {
    ssize_t numberOfCellsInTableView(TableView*) override { return static_cast<ssize_t>(heights.size()); }
    Size tableCellSizeForIndex(TableView* table, ssize_t idx) override {
        return Size(table->getViewSize().width, heights[idx]);
    }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        asked.push_back(idx);
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            TapProbe* row = TapProbe::create(Size(table->getViewSize().width, heights[idx]));
            row->setTag(1001);
            cell->addChild(row);
            ++created;
        }
        cell->getChildByTag(1001)->setContentSize(Size(table->getViewSize().width, heights[idx]));
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }

    std::vector<float> heights;
    std::vector<ssize_t> asked;
    std::vector<ssize_t> touched;
    int created = 0;
};

class TableViewTest : public engine::widgets_testing::WidgetFixture {
protected:
    // A 300 x 250 table at (100, 100): window y from 100 (bottom) to 350 (top).
    TableView* makeTable(std::vector<float> heights) {
        rows.heights = std::move(heights);
        TableView* table = TableView::create(&rows, Size(300, 250));
        table->setDelegate(&rows);
        table->setPosition(100, 100);
        scene->addChild(table);
        table->reloadData();
        return table;
    }
    // Rows that have a cell, in order.
    std::vector<ssize_t> rowsInSight(TableView* table) {
        std::vector<ssize_t> out;
        for (ssize_t i = 0; i < table->numberOfCells(); ++i)
            if (table->cellAtIndex(i)) out.push_back(i);
        return out;
    }
    // Window rectangle of a row's cell.
    Rect windowRectOfRow(TableView* table, ssize_t idx) {
        TableViewCell* cell = table->cellAtIndex(idx);
        return rectApplyTransform(Rect(Vec2(), cell->getContentSize()), cell->getNodeToWorldTransform());
    }
    Rows rows;
};

TEST_F(TableViewTest, RowsAndSizesComeFromTheDataSourceAndFillFromTheTop) {
    TableView* table = makeTable({100, 50, 150, 100, 100, 100});
    EXPECT_EQ(table->numberOfCells(), 6);
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(300, 600));
    // The first row's top edge at the view's top edge, the rows below it in order.
    EXPECT_EQ(rowsInSight(table), (std::vector<ssize_t>{0, 1, 2}));
    EXPECT_EQ(windowRectOfRow(table, 0), Rect(100, 250, 300, 100));
    EXPECT_EQ(windowRectOfRow(table, 1), Rect(100, 200, 300, 50));
    EXPECT_EQ(windowRectOfRow(table, 2), Rect(100, 50, 300, 150));  // partly in sight
    EXPECT_EQ(table->cellAtIndex(2)->getIdx(), 2);
    EXPECT_EQ(table->cellAtIndex(2)->getContentSize(), Size(300, 150));
}

TEST_F(TableViewTest, AShortListStillStartsAtTheTop) {
    TableView* table = makeTable({60, 60});
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(300, 250));
    EXPECT_EQ(windowRectOfRow(table, 0), Rect(100, 290, 300, 60));
    EXPECT_EQ(windowRectOfRow(table, 1), Rect(100, 230, 300, 60));
    // Nothing to scroll.
    drag(Vec2(200, 300), Vec2(200, 150));
    EXPECT_EQ(windowRectOfRow(table, 0), Rect(100, 290, 300, 60));
}

TEST_F(TableViewTest, ScrollingThroughAListReusesAFewCellsForEveryRow) {
    TableView* table = makeTable(std::vector<float>(100, 50));
    const int createdAtStart = rows.created;
    EXPECT_EQ(createdAtStart, 5);
    std::set<ssize_t> seen(rows.asked.begin(), rows.asked.end());
    // Drag the list up 50 units at a time to the end, checking the rows in sight each time.
    for (int step = 0; step < 120; ++step) {
        drag(Vec2(250, 120), Vec2(250, 170), 5, 3);
        seen.insert(rows.asked.begin(), rows.asked.end());
        std::vector<ssize_t> inSight = rowsInSight(table);
        ASSERT_FALSE(inSight.empty());
        for (ssize_t idx : inSight) {
            Rect r = windowRectOfRow(table, idx);
            EXPECT_TRUE(r.getMaxY() > 100 && r.getMinY() < 350)
                << "row " << idx << " has a cell out of sight";
            EXPECT_EQ(table->cellAtIndex(idx)->getIdx(), idx);
        }
    }
    EXPECT_EQ(rowsInSight(table).back(), 99);
    EXPECT_EQ(windowRectOfRow(table, 99).getMinY(), 100);  // the last row sits on the bottom edge
    EXPECT_EQ(seen.size(), 100u);
    // A row takes one more cell while it straddles an edge; never more than that.
    EXPECT_LE(rows.created, 7);
    EXPECT_LE(table->getContainer()->getChildrenCount(), 7u);
}

TEST_F(TableViewTest, ReloadAfterTheDataChangesShowsTheNewRowsWithTheOldCells) {
    TableView* table = makeTable(std::vector<float>(20, 50));
    table->setContentOffset(Vec2(0, -250));  // rows 10..14 in sight
    EXPECT_EQ(rowsInSight(table).front(), 10);
    const int created = rows.created;

    rows.heights.assign(3, 80);
    rows.asked.clear();
    table->reloadData();
    EXPECT_EQ(table->numberOfCells(), 3);
    EXPECT_EQ(rowsInSight(table), (std::vector<ssize_t>{0, 1, 2}));
    EXPECT_EQ(rows.asked, (std::vector<ssize_t>{0, 1, 2}));
    EXPECT_EQ(windowRectOfRow(table, 0), Rect(100, 270, 300, 80));
    EXPECT_EQ(rows.created, created);  // reused

    rows.heights.clear();
    table->reloadData();
    EXPECT_EQ(table->numberOfCells(), 0);
    EXPECT_TRUE(rowsInSight(table).empty());
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);

    rows.heights.assign(30, 50);
    table->reloadData();
    EXPECT_EQ(rowsInSight(table).front(), 0);
}

TEST_F(TableViewTest, ReloadKeepsTheDistanceFromTheFirstRowAndReportsNoScroll) {
    struct ScrollCount : Rows {
        void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
        int scrolls = 0;
    };
    ScrollCount counting;
    counting.heights.assign(20, 50);
    TableView* table = TableView::create(&counting, Size(300, 250));
    table->setDelegate(&counting);
    scene->addChild(table);
    table->reloadData();
    table->setContentOffset(Vec2(0, -250));
    ASSERT_EQ(counting.scrolls, 1);
    counting.heights.assign(25, 50);
    table->reloadData();
    EXPECT_EQ(counting.scrolls, 1);
    EXPECT_EQ(rowsInSight(table).front(), 10);
}

TEST_F(TableViewTest, TappingARowTellsTheDelegateAndTheRowViewButADragTellsNeither) {
    TableView* table = makeTable(std::vector<float>(10, 50));
    tap(Vec2(200, 320));  // row 0 spans 300..350
    tap(Vec2(200, 220));  // row 2 spans 200..250
    EXPECT_EQ(rows.touched, (std::vector<ssize_t>{0, 2}));
    EXPECT_EQ(static_cast<TapProbe*>(table->cellAtIndex(2)->getChildByTag(1001))->taps, 1);
    drag(Vec2(200, 220), Vec2(200, 300));
    EXPECT_EQ(rows.touched.size(), 2u);
    // Across the list, where it does not scroll, and back onto the row: still a drag.
    drag(Vec2(200, 220), Vec2(260, 220), 3, 1);
    drag(Vec2(200, 220), Vec2(200, 221), 1, 1);  // a still finger's jitter is a tap
    input()->dispatchTouchBegan(1, Vec2(200, 220));
    input()->dispatchTouchMoved(1, Vec2(240, 220));
    input()->dispatchTouchEnded(1, Vec2(200, 220));
    frames(1);
    EXPECT_EQ(rows.touched.size(), 3u);  // only the jitter
}

TEST_F(TableViewTest, ARowViewInAReusedCellStillGetsItsTaps) {
    TableView* table = makeTable(std::vector<float>(40, 50));
    // Far enough that every cell has been recycled and reused for other rows.
    table->setContentOffset(Vec2(0, -1000));
    table->setContentOffset(Vec2(0, -500));
    ASSERT_EQ(rows.created, 5);
    ssize_t top = rowsInSight(table).front();
    TapProbe* row = static_cast<TapProbe*>(table->cellAtIndex(top)->getChildByTag(1001));
    int before = row->taps;
    Rect r = windowRectOfRow(table, top);
    tap(Vec2(r.getMidX(), std::min(r.getMidY(), 340.0f)));
    EXPECT_EQ(row->taps, before + 1);
}

TEST_F(TableViewTest, BottomUpOrderPutsTheFirstRowAtTheBottom) {
    TableView* table = makeTable({100, 50});
    table->setVerticalFillOrder(TableView::VerticalFillOrder::BottomUp);
    EXPECT_EQ(windowRectOfRow(table, 0), Rect(100, 100, 300, 100));
    EXPECT_EQ(windowRectOfRow(table, 1), Rect(100, 200, 300, 50));
}

TEST_F(TableViewTest, NoDataSourceMeansNoRows) {
    TableView* table = TableView::create(nullptr, Size(300, 250));
    scene->addChild(table);
    table->reloadData();
    EXPECT_EQ(table->numberOfCells(), 0);
    drag(Vec2(100, 100), Vec2(100, 200));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
}

}  // namespace
