/*
 * Shows the app center as a panel with a banner, a category bar and a table of apps. The views are
 * built from the top down, then the banner and category lists are requested; choosing a category
 * requests its apps. Answers arrive through the parser's callbacks, which replace an entry array
 * and then rebuild the view that reads it. One loading view serves the banner and the app list,
 * and on failure it offers a retry. The flag m_scrolled links the touch, scroll, timer and tap
 * handlers, so that a drag does not count as a tap and the timer leaves a moving banner alone.
 */
#include "Classes/scene/MoreAppViewController.h"

#include <algorithm>
#include <cmath>

#include "Classes/AppDelegate.h"
#include "Classes/GameState.h"
#include "Classes/common/AppFont.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/MakerServer.h"
#include "Classes/common/ScreenPreamble.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/TableRow.h"
#include "Classes/common/TextUtil.h"
#include "Classes/scene/MoreAppTouch.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

using namespace engine;

namespace {

constexpr const char* kTitle = "应用中心";
constexpr const char* kAdvanceTimer = "MoreAppViewController.bannerAdvance";
// Banner pictures are drawn 1280 x 600.
constexpr int kBannerPictureWidth = 1280;
constexpr int kBannerPictureHeight = 600;
constexpr int kTitleBarZ = 30000;
// Above the list, so that the failure look is never covered by rows.
constexpr int kLoadingViewZ = 100;

}  // namespace

MoreAppViewController* MoreAppViewController::sharedMoreAppViewController() {
    return runningApp().getAppCenter();
}

MoreAppViewController* MoreAppViewController::create() {
    return createAndInit<MoreAppViewController>();
}

MoreAppViewController::~MoreAppViewController() {
    // The parser keeps a bare pointer to its delegate and can outlive the panel, for example while
    // it holds itself during a callback.
    if (m_parser) m_parser->setDelegate(nullptr);
    // The rows and the banner hold no reference to the panel but report to it.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
    if (m_banner) m_banner->setDelegate(nullptr);
}

// The order matters. The category bar is placed from the banner's position and the table from the
// bar's, and the table asks for its row count as soon as it is built, so the arrays come first.
// The requests come last, because a cached list is delivered before the start call returns and
// needs the finished views.
bool MoreAppViewController::init() {
    if (!PopViewController::init()) return false;
    setTitle(kTitle);
    addListeners();
    const float F = getLayoutUnit();
    // A row is three text lines high, each with 8 layout units of spacing. With F = 0.5 and a font
    // height of 70, that is (70 + 4) * 3 = 222.
    m_rowHeight = int((getHeightOfFont(kAppFont, evenFloor(120 * F)) + 8 * F) * 3);
    m_parser = MoreAppParser::create();
    m_parser->setDelegate(this);
    m_bannerEntries = Array::create();
    m_appEntries = Array::create();
    m_categories = Array::create();
    m_bannerItems = Array::create();
    addBackground();
    addTitleBar();
    addBanner();
    addCategoryBar();
    addLoadingView();
    addTable();
    startLoading();
    m_parser->startParserHome(serverAddress(kAppListHomePath));
    m_parser->startParserSort(serverAddress(kAppListSortPath));
    return true;
}

void MoreAppViewController::addListeners() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // Registered before the panel's modal listener (added when it enters), so it hears every
    // touch that begins.
    m_touchListener = EventListenerTouchOneByOne::create();
    // The touch must go on to the banner, the rows and the buttons; this listener just watches it.
    m_touchListener->setSwallowTouches(false);
    m_touchListener->onTouchBegan = [this](Touch* touch) {
        // A new touch starts without a scroll, so a flag left over from an earlier drag cannot
        // swallow this tap.
        m_scrolled = false;
        return touchLandsOn(this, touch);
    };
    m_touchListener->onTouchMoved = [](Touch*) {};
    m_touchListener->onTouchEnded = [](Touch*) {};
    dispatcher->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
    // The back key belongs to the panel while it is shown: the menu below must not also ask
    // about quitting.
    m_keyListener = listenForBackKey(
        this,
        [this] {
            // Closing may release the panel, and with it this listener, so the panel is held until
            // the call returns.
            RefPtr<MoreAppViewController> self(this);
            close();
        },
        /*swallow=*/true);
}

void MoreAppViewController::addBackground() {
    const Size win = Director::getInstance()->getWinSize();
    LayerColor* background = LayerColor::create(Color4B(27, 28, 30, 255), win.width, win.height);
    background->setPosition(0, 0);
    addChild(background);
    setWindowBackground(background);
    addCentredSparkles(this, kScreenSparkles);
}

void MoreAppViewController::addTitleBar() {
    const Size win = Director::getInstance()->getWinSize();
    const float navibar = float(gameState().navibar_height);
    m_titleBar = UIViewPlayTitleBar::createWithFrame(Rect(0, win.height - navibar, win.width, navibar));
    m_titleBar->getTitleLabel()->setString(kTitle);
    m_titleBar->setDelegate(this);
    addChild(m_titleBar, kTitleBarZ);
    setNavibar(m_titleBar);
}

int MoreAppViewController::sideMargin() {
    return int(40 * getLayoutUnit());
}

void MoreAppViewController::addBanner() {
    const Size win = Director::getInstance()->getWinSize();
    const float F = getLayoutUnit();
    const int margin = sideMargin();
    const float bannerWidth = win.width - 2 * margin;
    // The height is limited by the layout unit and by half the window, less room for the category
    // bar. Example in portrait with F = 0.5 and a window of 640 x 1136: the margin is 20 and the
    // banner 600 wide; min(300, 568 - 64) gives 300, then min(300, 600 * 600 / 1280 = 281.25)
    // gives 281.
    float bannerHeight = float(int(std::min(600 * F, win.height / 2 - 128 * F)));
    // Portrait: a banner page (1280 x 600) no wider than the window.
    if (isPortrait()) bannerHeight = float(int(std::min(bannerHeight, bannerWidth * 600 / 1280)));
    // Transparent by drawing nothing: a see-through colour layer would pass its zero opacity on to
    // the pages.
    Layer* content = Layer::create();
    // The width stays zero until updateTop knows how many pages there are.
    content->setContentSize(Size(0, bannerHeight));
    content->setAnchorPoint(Vec2(0, 0));
    content->setPosition(0, 0);
    m_banner = ScrollView::create(Size(bannerWidth, bannerHeight), content);
    m_banner->setDirection(ScrollView::Direction::Horizontal);
    m_banner->setAnchorPoint(Vec2(0, 0));
    m_banner->setPosition(float(margin), win.height - float(gameState().navibar_height) - bannerHeight);
    m_banner->setContentOffset(Vec2(0, 0));
    m_banner->setDelegate(static_cast<TableViewDelegate*>(this));
    addChild(m_banner);
}

void MoreAppViewController::addCategoryBar() {
    const Size win = Director::getInstance()->getWinSize();
    const float F = getLayoutUnit();
    const int margin = sideMargin();
    // Never lower than a finger's target on the device (a phone's narrow window).
    const float barHeight = std::max(128 * F, std::ceil(minimumTargetSize()));
    // The bar hangs directly under the banner, cut to a whole coordinate.
    const float barY = float(int(m_banner->getPositionY() - barHeight));
    m_categoryBar =
        UIViewMoreAppMid::createWithFrame(Rect(float(margin), barY, win.width - 2 * margin, barHeight));
    m_categoryBar->setDelegate(this);
    addChild(m_categoryBar);
}

void MoreAppViewController::addLoadingView() {
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;
    // The middle of the window, with a fifth of its width and height left free on each side.
    m_loadingView = UIViewLoadingAnimate::createWithFrame(Rect(W * 0.2f, H * 0.2f, W * 0.6f, H * 0.6f));
    m_loadingView->showBg(true);
    m_loadingView->setDelegate(this);
    addChild(m_loadingView, kLoadingViewZ);
}

void MoreAppViewController::addTable() {
    const float width = Director::getInstance()->getWinSize().width;
    const float barY = m_categoryBar->getPositionY();
    // The table fills the space between the tab bar's height and the lower edge of the category
    // bar. In a very low window that space could be negative, so it stops at zero: a bar at 300
    // over a tab bar of 98 leaves 202, a bar at 60 leaves 0.
    m_table = TableView::create(this, Size(width, std::max(0.0f, barY - float(gameState().tabbar_height))));
    m_table->setDirection(ScrollView::Direction::Vertical);
    m_table->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
    m_table->setPosition(0, float(gameState().tabbar_height));
    m_table->setDelegate(this);
    addChild(m_table);
    m_table->reloadData();
}

void MoreAppViewController::onEnter() {
    PopViewController::onEnter();
    // Started on each entry and removed in onExit, so the banner does not turn while the panel is
    // closed.
    schedule([this](float) { advanceBanner(); }, kBannerAdvanceSeconds, kAdvanceTimer);
    // Closing stopped every action of the panel; a spinner that should turn turns again.
    if (m_loadingActive && m_loadingView->getAnimationSprite()->getNumberOfRunningActions() == 0)
        m_loadingView->startAnimating();
}

void MoreAppViewController::onExit() {
    unschedule(kAdvanceTimer);
    PopViewController::onExit();
}

// m_loadingActive records that an answer is awaited, apart from whether the spinner is turning at
// the moment; onEnter needs it to restart an animation that closing the panel has stopped.
void MoreAppViewController::startLoading() {
    m_loadingActive = true;
    m_loadingView->startAnimating();
}

void MoreAppViewController::showFailure(int which) {
    m_loadingActive = false;
    m_loadingView->stopAnimating();
    // The failure look on its backing.
    m_loadingView->getBackground()->setVisible(true);
    m_loadingView->showFail(true);
    m_loadingView->updateFailText(kFailText);
    // The tag remembers which request failed, and the retry handler reads it to choose what to ask
    // for again.
    m_loadingView->setTag(which);
}

// ---- Lists ---------------------------------------------------------------------------------------

void MoreAppViewController::moreAppParserHomeDidFinish(MoreAppParser*, Array* list) {
    // Set before updateTop, which builds its pages from this array.
    m_bannerEntries = list ? list : Array::create();
    updateTop();
    m_loadingActive = false;
    m_loadingView->stopAnimating();
}

void MoreAppViewController::moreAppParserSortDidFinish(MoreAppParser*, Array* list) {
    // Stored before the bar gets the list, because a choice reported by the bar is looked up here
    // by its index.
    m_categories = list ? list : Array::create();
    m_categoryBar->parserSortListDidFinish(m_categories);
}

// The old category's rows go first, so they are not shown under the new choice. The index is kept
// for a retry. The spinner starts before the request, because a cached list arrives inside
// requestAppList and stops it; in the other order it would go on turning over a filled table.
void MoreAppViewController::viewMoreAppMidDidClick(UIViewMoreAppMid*, int index) {
    m_appEntries = Array::create();
    m_table->reloadData();
    m_selectedCategory = index;
    startLoading();
    requestAppList(index);
}

void MoreAppViewController::requestAppList(int category) {
    // A negative index has to be caught before the cast, which would turn it into a huge one.
    VideoInfo* info = category >= 0 ? m_categories->at<VideoInfo>(size_t(category)) : nullptr;
    if (!info) {
        log("MoreAppViewController: no category %d", category);
        // No request is sent on this path, so no answer would come to stop the spinner.
        m_loadingActive = false;
        m_loadingView->stopAnimating();
        return;
    }
    // The parser cancels the app list request still under way, so a late answer for the previous
    // category does not fill the table.
    m_parser->startParserAppList(info->getUrl());
}

void MoreAppViewController::moreAppParserListDidFinish(MoreAppParser*, Array* list) {
    m_loadingActive = false;
    m_loadingView->stopAnimating();
    // The table takes its row count and contents from this array, so the reload follows the change
    // at once.
    m_appEntries = list ? list : Array::create();
    m_table->reloadData();
}

void MoreAppViewController::moreAppParserHomeDidFail(MoreAppParser*) {
    showFailure(kFailedBanner);
}

void MoreAppViewController::moreAppParserListDidFail(MoreAppParser*) {
    showFailure(kFailedAppList);
}

void MoreAppViewController::moreAppParserSortDidFail(MoreAppParser*) {
    // The category bar stays empty; a retry of the banner asks for the categories again.
}

// An empty category list matches neither request below and leaves the spinner as it is, since the
// banner may still be loading.
void MoreAppViewController::moreAppParserDidFindNothing(MoreAppParser* parser, MCHttpRequest* request) {
    // A list without usable entries stays empty, without a message, and is no longer waited for.
    if (request == parser->getHttpRequestHome() || request == parser->getHttpRequest()) {
        m_loadingActive = false;
        m_loadingView->stopAnimating();
    }
}

void MoreAppViewController::viewLoadingAnimateDidClickRetry(UIViewLoadingAnimate* view) {
    RefPtr<MoreAppViewController> self(this);
    // Before the request, as with a category choice: a cached answer stops the spinner within the
    // call.
    startLoading();
    if (view->getTag() == kFailedAppList) {
        // Asks again for the category chosen last; the banner and the categories are left as they
        // are.
        requestAppList(m_selectedCategory);
        return;
    }
    m_parser->startParserHome(serverAddress(kAppListHomePath));
    // Without the categories there is no list to choose from: they failed with the banner.
    if (m_categories->empty()) m_parser->startParserSort(serverAddress(kAppListSortPath));
}

// ---- Banner --------------------------------------------------------------------------------------

void MoreAppViewController::updateTop() {
    const float F = getLayoutUnit();
    const float bannerHeight = m_banner->getViewSize().height;
    // The page width follows from the height and keeps the picture's proportions: a height of 300
    // gives 640, a height of 281 gives 599.
    m_pageWidth = int(bannerHeight * kBannerPictureWidth / kBannerPictureHeight);
    Node* content = m_banner->getContainer();
    // The old pages are children of the content as well as members of the array, so emptying the
    // array alone would leave them on screen.
    for (Ref* r : *m_bannerItems) static_cast<Node*>(r)->removeFromParentAndCleanup(true);
    m_bannerItems->removeAllObjects();

    const size_t count = m_bannerEntries->count();
    // Pages lie side by side without gaps: four pages of 640 make a content 2560 wide.
    content->setContentSize(Size(float(count) * float(m_pageWidth), bannerHeight));
    for (size_t i = 0; i < count; ++i) {
        UIViewHomeItemTop* item = UIViewHomeItemTop::createWithFrame(
            Rect(float(i) * float(m_pageWidth), 0, float(m_pageWidth), bannerHeight));
        if (!item) continue;
        // The index is the entry's position in m_bannerEntries, where a tap looks it up, so it
        // stays right even if an earlier page could not be made.
        item->setIndex(int(i));
        item->sideMargin = int(8 * F);
        item->setAnchorPoint(Vec2(0, 0));
        item->setDelegate(this);
        content->addChild(item);
        m_bannerItems->addObject(item);
        item->updateItem(m_bannerEntries->at<VideoInfo>(i));
    }
    // Back to the first page; placing the content is no scroll of the user's.
    const bool scrolled = m_scrolled;
    m_banner->setContentOffset(Vec2(0, 0));
    m_scrolled = scrolled;
    m_currentPage = 0;
}

void MoreAppViewController::advanceBanner() {
    const size_t count = m_bannerEntries->count();
    // An empty banner would mean a division by zero below. While m_scrolled is set the turn is
    // skipped, and the timer tries again at its next tick.
    if (count == 0 || m_scrolled || m_pageWidth <= 0) return;
    // With four pages of 640, page 1 leads to page 2 at offset -1280, and page 3 leads to (3 + 1)
    // % 4 = 0, back at the start.
    m_currentPage = (m_currentPage + 1) % int(count);
    const Vec2 offset = m_banner->getContentOffset();
    // The content jumps; the view clamps the last pages to its far end (the view is wider than a
    // page). The counter is not read back from that clamped offset, or the banner would stick on
    // the page before the end and never come round to the first again.
    m_banner->setContentOffset(Vec2(-float(m_currentPage) * float(m_pageWidth), offset.y));
    // Moving the content may be reported as a scroll. Left set, the flag would block the next turn
    // and swallow the next tap.
    m_scrolled = false;
}

UIViewHomeItemTop* MoreAppViewController::getBannerItem(int page) const {
    return page >= 0 ? m_bannerItems->at<UIViewHomeItemTop>(size_t(page)) : nullptr;
}

// Sets the flag whichever view reports. It is cleared by a new touch, by the end of the scroll, by
// the tap it suppresses and by an automatic turn of the banner.
void MoreAppViewController::scrollViewDidScroll(ScrollView*) {
    m_scrolled = true;
}

void MoreAppViewController::scrollViewDidEndScrolling(ScrollView*) {
    m_scrolled = false;
}

// ---- Taps ----------------------------------------------------------------------------------------

void MoreAppViewController::openEntry(Array* entries, int index) {
    // Serves both the banner and the app list; an index without an entry, or a missing array, does
    // nothing.
    VideoInfo* info = index >= 0 && entries ? entries->at<VideoInfo>(size_t(index)) : nullptr;
    if (!info) return;
    openUrl(info->getUrl().c_str());
}

void MoreAppViewController::viewHomeItemTopDidClick(UIViewHomeItemTop* item) {
    // A touch that scrolled the banner also ends as a click on a page. That one click is dropped
    // and the flag cleared, so the next tap opens its page.
    if (m_scrolled) {
        m_scrolled = false;
        return;
    }
    if (item) openEntry(m_bannerEntries, item->getIndex());
}

// The index counts through the whole app list, not within the row.
void MoreAppViewController::viewCellMoreAppDidClick(UIViewCellMoreApp*, UIViewAppItem*, int index) {
    openEntry(m_appEntries, index);
}

void MoreAppViewController::viewPlayTitleBarDidClickBack(UIViewPlayTitleBar*) {
    close();
}

// ---- List ----------------------------------------------------------------------------------------

int MoreAppViewController::itemsPerRow() {
    return isPortrait() ? 1 : kItemsPerRow;
}

ssize_t MoreAppViewController::numberOfCellsInTableView(TableView*) {
    const size_t n = m_appEntries ? m_appEntries->count() : 0;
    const size_t perRow = size_t(itemsPerRow());
    // Rounds up so that a partly filled last row counts. With 3 per row, 7 entries give (7 + 2) /
    // 3 = 3 rows and no entries give 0.
    return ssize_t((n + perRow - 1) / perRow);
}

Size MoreAppViewController::cellSizeForTable(TableView* table) {
    return Size(table->getViewSize().width, float(m_rowHeight));
}

TableViewCell* MoreAppViewController::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = nullptr;
    // The helper hands back the row view and, through its last argument, the cell the table needs.
    // A reused row still carries the values of its former place, so all of them are set again
    // below.
    auto* row = reuseOrMakeRow<UIViewCellMoreApp>(table, kRowTag, cellSizeForTable(table), this, cell);
    if (!row) return cell;
    const int rows = int(numberOfCellsInTableView(table));
    const int count = int(m_appEntries->count());
    const int perRow = itemsPerRow();
    row->setCellItemNum(perRow);
    // The last row gets what is left over; the others are full. With 3 per row, 7 entries in 3
    // rows leave 7 - 9 + 3 = 1, while 6 entries in 2 rows leave 6 - 6 + 3 = 3, a full row.
    row->setCellItemTotal(idx == rows - 1 ? count - perRow * rows + perRow : perRow);
    row->setIndex(int(idx));
    row->updateItem(int(idx), m_appEntries);
    return cell;
}
