#include <gtest/gtest.h>

#include <set>

#include "Classes/common/TableRow.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

struct RowDelegate {};

// A row view as the list screens' rows are made: createWithFrame, then a delegate.
class ProbeRow : public Node {
public:
    static ProbeRow* createWithFrame(const Rect& rect) {
        if (refuse) return nullptr;
        auto* row = new ProbeRow();
        row->autorelease();
        row->setContentSize(rect.size);
        ++made;
        return row;
    }
    void setDelegate(RowDelegate* d) { delegate = d; }
    RowDelegate* delegate = nullptr;

    static inline int made = 0;
    static inline bool refuse = false;
};

constexpr int kRowTag = 7;

// Twenty rows of 100 in a 300 x 250 table; rows 0 and 1 are first shown in bare cells, which the
// table later hands back for reuse without a row in them.
struct Rows : TableViewDataSource {
    ssize_t numberOfCellsInTableView(TableView*) override { return 20; }
    Size cellSizeForTable(TableView* table) override { return Size(table->getViewSize().width, 100); }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        if (bareFirstRows && idx < 2) return TableViewCell::create();
        TableViewCell* cell = nullptr;
        ProbeRow* row = reuseOrMakeRow<ProbeRow>(table, kRowTag, cellSizeForTable(table), &delegate, cell);
        if (row) rows.insert(row);
        return cell;
    }
    RowDelegate delegate;
    std::set<ProbeRow*> rows;
    bool bareFirstRows = false;
};

class TableRowTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ProbeRow::made = 0;
        ProbeRow::refuse = false;
    }
    TableView* makeTable() {
        TableView* table = TableView::create(&source, Size(300, 250));
        Scene* scene = Scene::create();
        scene->addChild(table);
        headless().run(scene);
        table->reloadData();
        return table;
    }
    // Scrolls down through the whole list, one row at a time, to its last row.
    void scrollThrough(TableView* table) {
        for (int y = 1; y <= 17; ++y) table->setContentOffset(Vec2(0, -1750.0f + 100 * y));
        table->setContentOffset(Vec2(0, 0));
    }
    Rows source;
};

TEST_F(TableRowTest, ScrollingReusesTheRowsOfCellsHandedBack) {
    TableView* table = makeTable();
    const int shown = ProbeRow::made;
    EXPECT_EQ(shown, 3);  // rows 0..2 in sight of a 250-high view
    scrollThrough(table);
    // One row more at most while a row leaves and the next enters; never one row per list row.
    EXPECT_LE(ProbeRow::made, shown + 1);
    EXPECT_EQ(int(source.rows.size()), ProbeRow::made);
    for (ProbeRow* row : source.rows) {
        EXPECT_EQ(row->delegate, &source.delegate);
        EXPECT_EQ(row->getTag(), kRowTag);
        EXPECT_EQ(row->getContentSize(), Size(300, 100));
    }
}

TEST_F(TableRowTest, ACellHandedBackWithoutItsRowGetsANewCellAndRow) {
    source.bareFirstRows = true;
    TableView* table = makeTable();
    EXPECT_EQ(ProbeRow::made, 1);  // row 2 only
    scrollThrough(table);
    // The two bare cells came back without a row: a reused bare cell would leave its row empty.
    for (ssize_t i = 0; i < table->numberOfCells(); ++i)
        if (TableViewCell* cell = table->cellAtIndex(i); cell && i >= 2)
            EXPECT_NE(cell->getChildByTag(kRowTag), nullptr) << "row " << i;
}

TEST_F(TableRowTest, ARowThatCannotBeMadeLeavesAnEmptyCell) {
    ProbeRow::refuse = true;
    TableView* table = makeTable();
    for (ssize_t i = 0; i < 3; ++i) {
        TableViewCell* cell = table->cellAtIndex(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getChildByTag(kRowTag), nullptr);
    }
}

}  // namespace
