#pragma once
// The app center: a full-screen panel titled "应用中心" that advertises the maker's other apps.
// Under the title bar: a banner of featured apps that moves on by a page every 5 seconds while
// the panel is on screen, a bar of category tabs, and the apps of the chosen category, two per
// row. The three lists come from the maker's server through the per-run cache (MoreAppParser); a
// failed banner or app list shows "获取列表失败！" with a retry. Tapping a banner picture or an app
// opens its address (openUrl). The back button and the back key close the panel. One panel per
// run: made on first use, it keeps its lists.

#include <sys/types.h>

#include "Classes/common/PopViewController.h"
#include "Classes/common/UIViewLoadingAnimate.h"
#include "Classes/common/UIViewPlayTitleBar.h"
#include "Classes/scene/MoreAppParser.h"
#include "Classes/scene/UIViewCellMoreApp.h"
#include "Classes/scene/UIViewHomeItemTop.h"
#include "Classes/scene/UIViewMoreAppMid.h"
#include "engine/base/Array.h"
#include "engine/input/EventListener.h"
#include "engine/ui/TableView.h"

namespace engine {
class ScrollView;
}

class MoreAppViewController : public PopViewController,
                              public engine::TableViewDataSource,
                              public engine::TableViewDelegate,
                              public MoreAppParserDelegate,
                              public UIViewCellMoreAppDelegate,
                              public UIViewMoreAppMidDelegate,
                              public UIViewHomeItemTopDelegate,
                              public UIViewLoadingAnimateDelegate,
                              public UIViewPlayTitleBarDelegate {
public:
    static constexpr float kBannerAdvanceSeconds = 5.0f;
    static constexpr int kRowTag = 1001;  // the list row inside each table cell
    static constexpr int kItemsPerRow = 2;
    // Apps in one list row: kItemsPerRow, one (a single column) in portrait.
    static int itemsPerRow();
    static constexpr const char* kFailText = "获取列表失败！";
    // What the loading view's tag says failed.
    static constexpr int kFailedBanner = 0;
    static constexpr int kFailedAppList = 1;

    // The running app's panel, made (and its lists requested) on its first use and kept for the
    // app's run (AppDelegate); the main menu calls show().
    static MoreAppViewController* sharedMoreAppViewController();
    static MoreAppViewController* create();  // a separate panel (autoreleased)
    bool init() override;
    ~MoreAppViewController() override;

    void onEnter() override;
    void onExit() override;

    // Scrolling of the banner and of the list.
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidEndScrolling(engine::ScrollView* view) override;
    // The list: two apps per row.
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    engine::Size cellSizeForTable(engine::TableView* table) override;

    void moreAppParserListDidFinish(MoreAppParser* parser, engine::Array* list) override;
    void moreAppParserListDidFail(MoreAppParser* parser) override;
    void moreAppParserHomeDidFinish(MoreAppParser* parser, engine::Array* list) override;
    void moreAppParserHomeDidFail(MoreAppParser* parser) override;
    void moreAppParserSortDidFinish(MoreAppParser* parser, engine::Array* list) override;
    void moreAppParserSortDidFail(MoreAppParser* parser) override;
    void moreAppParserDidFindNothing(MoreAppParser* parser, MCHttpRequest* request) override;

    void viewCellMoreAppDidClick(UIViewCellMoreApp* row, UIViewAppItem* item, int index) override;
    void viewMoreAppMidDidClick(UIViewMoreAppMid* bar, int index) override;
    void viewHomeItemTopDidClick(UIViewHomeItemTop* item) override;
    void viewLoadingAnimateDidClickRetry(UIViewLoadingAnimate* view) override;
    void viewPlayTitleBarDidClickBack(UIViewPlayTitleBar* bar) override;

    // Rebuilds the banner from the banner entries; the page counter goes back to 0.
    void updateTop();
    // One step of the banner's automatic advance (the 5-second timer calls it).
    void advanceBanner();

    // The banner's page.
    int getCurrentPage() const { return m_currentPage; }

    engine::TableView* getTable() const { return m_table; }
    MoreAppParser* getParser() const { return m_parser; }
    int getRowHeight() const { return m_rowHeight; }
    engine::ScrollView* getBanner() const { return m_banner; }
    engine::Array* getBannerEntries() const { return m_bannerEntries; }
    engine::Array* getAppEntries() const { return m_appEntries; }
    engine::Array* getCategories() const { return m_categories; }
    UIViewMoreAppMid* getCategoryBar() const { return m_categoryBar; }
    UIViewLoadingAnimate* getLoadingView() const { return m_loadingView; }
    UIViewPlayTitleBar* getTitleBar() const { return m_titleBar; }
    bool isScrolled() const { return m_scrolled; }
    int getSelectedCategory() const { return m_selectedCategory; }
    int getPageWidth() const { return m_pageWidth; }
    // Banner items, by page.
    UIViewHomeItemTop* getBannerItem(int page) const;

protected:
    MoreAppViewController() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    // The steps of init, in their order.
    void addListeners();
    void addBackground();
    void addTitleBar();
    void addBanner();
    void addCategoryBar();
    void addLoadingView();
    void addTable();
    static int sideMargin();  // of the banner and the category bar

    void startLoading();
    void showFailure(int which);
    void openEntry(engine::Array* entries, int index);
    void requestAppList(int category);

    int m_currentPage = 0;

    engine::TableView* m_table = nullptr;  // children
    engine::RefPtr<MoreAppParser> m_parser;
    int m_rowHeight = 0;
    engine::ScrollView* m_banner = nullptr;
    engine::RefPtr<engine::Array> m_bannerEntries;
    engine::RefPtr<engine::Array> m_appEntries;
    engine::RefPtr<engine::Array> m_categories;
    engine::RefPtr<engine::Array> m_bannerItems;  // UIViewHomeItemTop, by page
    UIViewMoreAppMid* m_categoryBar = nullptr;
    UIViewLoadingAnimate* m_loadingView = nullptr;
    UIViewPlayTitleBar* m_titleBar = nullptr;
    bool m_scrolled = false;
    int m_selectedCategory = 0;
    int m_pageWidth = 0;
    // The spinner should be turning (it is started again when the panel comes back on screen).
    bool m_loadingActive = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_touchListener;
    engine::RefPtr<engine::EventListenerKeyboard> m_keyListener;
};
