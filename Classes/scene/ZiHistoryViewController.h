#pragma once
// The records browser, "练字记录": the saved writings grouped by day ("按日期") or by character
// ("按汉字") as a row of bubbles; the selected bubble's records fill the grid below, four to a
// row, newest first. A tap on a bubble selects it and shows its records; a tap on a picture opens
// that record on the writing sheet. The back button and the back key return to the main menu.
// It only reads the record store, on the records worker: the bubbles and the grid fill in when
// their rows come, with the loading spinner over the grid meanwhile (a records file that another
// program holds can take seconds). Bubbles are made a page at a time, as the row scrolls towards
// its end. Built anew each time it is shown.

#include <sys/types.h>

#include "Classes/common/LayerEx.h"
#include "Classes/common/UIViewSegment.h"
#include "Classes/scene/UIViewCellZiHistory.h"
#include "Classes/scene/UIViewHistoryDate.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/ui/TableView.h"

namespace engine {
class ControlButton;
class Label;
class Scene;
class ScrollView;
}  // namespace engine

class UIViewLoadingAnimate;
class PicInfo;

class ZiHistoryViewController : public LayerEx,
                                public engine::TableViewDataSource,
                                public engine::TableViewDelegate,
                                public UIViewHistoryDateDelegate,
                                public UIViewSegmentDelegate,
                                public UIViewCellZiHistoryDelegate {
public:
    static constexpr int kBackTag = 0;
    static constexpr int kRowTag = 1001;  // the row view inside each table cell
    static constexpr int kPicturesPerRow = 4;
    // Pictures in one grid row: kPicturesPerRow, one (a single column) in portrait.
    int picturesPerRow() const { return m_picturesPerRow; }

    // A new scene holding a new browser.
    static engine::Scene* scene();
    static ZiHistoryViewController* create();
    bool init() override;

    // Rebuilds the bubble row from `list` (PicInfo with date or keyZi) and shows the first
    // bubble's records.
    void updateDatelist(engine::Array* list);
    // Shows the records of `bubble` (of the first bubble when null) and marks it selected.
    void viewHistoryDateDidClick(UIViewHistoryDate* bubble) override;
    void viewSegmenDidClick(UIViewSegment* segment, UIViewSegmentItem* item) override;
    // Opens record `index` of the grid on the writing sheet.
    void viewCellZiHistoryDidClick(UIViewCellZiHistory* row, UIViewZiHistory* picture, int index) override;
    // The button sound; the back button (tag 0) returns to the main menu.
    void onBtnClick(engine::Ref* sender);

    // Makes the next page of bubbles when the row has scrolled near the last one made.
    void scrollViewDidScroll(engine::ScrollView* view) override;

    // True while rows asked of the store have not come yet.
    bool isLoading() const { return m_loading > 0; }
    // True while pictures of the grid's rows are still being decoded.
    bool picturesLoading() const;
    UIViewLoadingAnimate* getLoadingView() const { return m_loadingView; }

    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    engine::Size cellSizeForTable(engine::TableView* table) override;

    int getSortType() const { return m_sortType; }
    engine::Array* getDateList() const { return m_dateList; }
    engine::Array* getRecordList() const { return m_recordList; }
    engine::Array* getBubbles() const { return m_bubbles; }  // UIViewHistoryDate, left to right
    int getBarHeight() const { return m_barHeight; }
    int getCellHeight() const { return m_cellHeight; }
    engine::ControlButton* getBackButton() const { return m_backButton; }
    engine::Label* getTitleLabel() const { return m_titleLabel; }
    UIViewSegment* getSegment() const { return m_segment; }
    engine::ScrollView* getBubbleRow() const { return m_bubbleRow; }
    engine::TableView* getTable() const { return m_table; }

protected:
    ZiHistoryViewController() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    // Asks the store for a grouping's list / a bubble's records.
    void loadDatelist();
    void loadRecords(PicInfo* entry);
    void loadingBegins();
    void loadingEnds();
    // Bubbles for entries up to `count` (of m_dateList), after those made already.
    void makeBubbles(int count);

    int m_sortType = 0;
    int m_loading = 0;
    int m_selectedBubble = 0;
    UIViewLoadingAnimate* m_loadingView = nullptr;  // child
    engine::RefPtr<engine::Array> m_dateList;
    engine::RefPtr<engine::Array> m_recordList;
    engine::RefPtr<engine::Array> m_bubbles;
    int m_barHeight = 0;
    int m_cellHeight = 0;
    int m_picturesPerRow = kPicturesPerRow;
    engine::Size m_bubbleSize;
    engine::ControlButton* m_backButton = nullptr;  // children
    engine::Label* m_titleLabel = nullptr;
    UIViewSegment* m_segment = nullptr;
    engine::ScrollView* m_bubbleRow = nullptr;
    engine::TableView* m_table = nullptr;
    engine::RefPtr<engine::EventListenerKeyboard> m_keyListener;
};
