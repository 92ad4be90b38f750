/*
 * Builds a browsing screen from top to bottom in init: a title bar, two tabs, a sideways row of
 * bubbles, and a grid that takes the height left over. Data arrives in two steps. loadDatelist
 * asks the store for the entries of the current grouping, and updateDatelist turns the answer into
 * bubbles and asks for the first entry's records. loadRecords then refills m_recordList and
 * reloads the table, which pulls its rows through the data source methods at the end. m_sortType
 * picks the queries, so it is set before each loadDatelist, and m_loading counts unanswered
 * requests to drive the spinner.
 */
#include "Classes/scene/ZiHistoryViewController.h"

#include <algorithm>
#include <cmath>

#include "Classes/GameState.h"
#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/ScreenPreamble.h"
#include "Classes/common/ScreenScene.h"
#include "Classes/common/SegmentItemInfo.h"
#include "Classes/common/SharedAssets.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/TableRow.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/UIViewLoadingAnimate.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/KeptWindow.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"

using namespace engine;

namespace {
constexpr const char* kBubble = "data/qiaolumen/common/historyBubbleBlue_up@2x~ipad.png";
constexpr const char* kTitle = "练字记录";
constexpr const char* kByDate = "按日期";
constexpr const char* kByZi = "按汉字";
// The spinner is added one step below this, so the back button stays on top of it while rows are
// loading.
constexpr int kBackButtonZ = 10000;
// Bubbles made ahead of the last one in view: a page is as many as the row shows, and the next page
// is made when the row comes within one page of the end.
constexpr int kBubblePagesAhead = 1;
const Color3B kTitleColor(37, 101, 130);
const Color3B kTabColor(101, 154, 229);
const Color3B kSelectedTabColor(255, 102, 110);
}  // namespace

// The writing sheet reaches the browser through the hub's screen list.
Scene* createZiHistoryScene() {
    return ZiHistoryViewController::scene();
}

Scene* ZiHistoryViewController::scene() {
    return sceneWithScreen<ZiHistoryViewController>();
}

ZiHistoryViewController* ZiHistoryViewController::create() {
    return createAndInit<ZiHistoryViewController>();
}

bool ZiHistoryViewController::init() {
    if (!LayerEx::init()) return false;
    // The lesson's kept window buffer would sit under the records' own pictures: let it go.
    KeptWindowBuffers::releaseSpare();
    const Size win = Director::getInstance()->getWinSize();
    const float u = getLayoutUnit();
    // The same margin is worked out again in updateDatelist, scrollViewDidScroll and makeBubbles.
    // All four must agree, or the bubbles' places, the content width and the page sums drift
    // apart.
    const int m = static_cast<int>(u * 40);
    const int s = evenFloor(u * 120.0);
    const int fh = getHeightOfFont(kAppFont, s);

    // These arrays exist before the table and the bubble row do, because the table's data source
    // methods and the scroll callback read them without a null check.
    m_dateList = Array::create();
    m_recordList = Array::create();
    m_bubbles = Array::create();
    // The lambda reads m_backButton when the key is pressed, not now, so it can be registered
    // before the button is made. The key then takes the same path as a tap.
    m_keyListener = listenForBackKey(this, [this] { onBtnClick(m_backButton); });

    addCoverBackground(this, kScreenBackground);
    addCentredSparkles(this, kScreenSparkles);

    // The caps are given but not used: the button keeps its picture's shape, as on every screen.
    m_backButton = createBtn(
        kBackButtonPicture, kBackButtonPressedPicture, " ", 18, 18, kAppFont, s,
        [this](Ref* sender, ControlEvent) { onBtnClick(sender); }, Color3B::WHITE, Color3B::WHITE, false);
    {
        const Size own = m_backButton->getContentSize();
        const float shortest = std::min(own.width, own.height);
        // The larger scale wins: the layout unit, or whatever brings the shorter side up to the
        // minimum target. With a side of 60, a target of 44 and u = 0.5, 44 / 60 = 0.73 is used. A
        // picture with no size falls back to u instead of dividing by zero.
        m_backButton->setScale(std::max(u, shortest > 0 ? minimumTargetSize() / shortest : 0.0f));
    }
    m_backButton->setTag(kBackTag);
    m_backButton->setName("historyBack");
    addChild(m_backButton, kBackButtonZ);
    const float bh = m_backButton->getBoundingBox().size.height;
    // The height is measured after scaling, so the bar fits the button as shown, with 8 units
    // above and below it. At u = 1 a button 100 high gives a bar of 116.
    m_barHeight = static_cast<int>(bh + 2 * u * 8);
    m_backButton->setPosition(Vec2(m, static_cast<int>(win.height - m_barHeight + (m_barHeight - bh) / 2)));

    m_titleLabel = Label::createWithTTF(kTitle, kAppFont, s, Size(win.width, fh), TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
    m_titleLabel->setAnchorPoint(Vec2(0, 0));
    m_titleLabel->setColor(kTitleColor);
    m_titleLabel->setPosition(Vec2(0, static_cast<int>(win.height - m_barHeight + (m_barHeight - fh) / 2)));
    addChild(m_titleLabel);

    // The tabs are one line high, but never lower than a finger's target on the device.
    const int tabH = std::max(fh, static_cast<int>(std::ceil(minimumTargetSize())));
    const int segmentY = static_cast<int>(win.height - m_barHeight - tabH - u * 8);
    m_segment = UIViewSegment::createWithFrame(Rect(m, segmentY, static_cast<int>(win.width - 2 * m), tabH));
    m_segment->normalColor = kTabColor;
    m_segment->selectedColor = kSelectedTabColor;
    m_segment->setDelegate(this);
    // viewSegmenDidClick tells the tabs apart by comparing titles with these same constants, so a
    // tab added here also needs a branch there.
    for (const char* title : {kByDate, kByZi}) {
        SegmentItemInfo* info = SegmentItemInfo::create();
        info->setTitle(title);
        m_segment->addItem(info);
    }
    addChild(m_segment);

    // This sprite is only measured and never added to the screen. Its scaled size, cut to whole
    // numbers, becomes the size of every bubble and the height of the row.
    Sprite* bubble = Sprite::create(kBubble);
    bubble->setScale(u);
    m_bubbleSize = Size(static_cast<int>(bubble->getBoundingBox().size.width),
                        static_cast<int>(bubble->getBoundingBox().size.height));

    m_bubbleRow = ScrollView::create(Size(win.width - 2 * m, m_bubbleSize.height), Layer::create());
    m_bubbleRow->setDirection(ScrollView::Direction::Horizontal);
    m_bubbleRow->setPosition(Vec2(m, segmentY - m_bubbleSize.height));
    m_bubbleRow->setContentOffset(Vec2(0, 0));
    m_bubbleRow->setDelegate(this);
    addChild(m_bubbleRow);

    // The grid runs from the top of the ad strip to the bottom of the bubble row. With the row at
    // 700 and an ad 90 high, it gets 610.
    const float tableH = m_bubbleRow->getPositionY() - gameState().adHeight;
    m_table = TableView::create(this, Size(win.width - 2 * m, tableH));
    m_table->setDirection(ScrollView::Direction::Vertical);
    m_table->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
    m_table->setPosition(Vec2(m, gameState().adHeight));
    m_table->setDelegate(this);
    addChild(m_table);
    // A quarter of the grid's width goes with kPicturesPerRow being 4, so the two change together.
    // A grid 944 wide gives rows 236 high, cut down to the table's height if that is less.
    m_cellHeight = static_cast<int>(std::min<float>(static_cast<int>((win.width - 2 * m) * 0.25f), tableH));
    // Portrait: one column of pictures, each at most half the grid's height so two rows show.
    if (isPortrait()) {
        m_picturesPerRow = 1;
        m_cellHeight = static_cast<int>(std::min<float>(win.width - 2 * m, tableH * 0.5f));
    }

    // The spinner takes the middle 40 percent of the grid each way, leaving 30 percent on every
    // side.
    m_loadingView = UIViewLoadingAnimate::createWithFrame(Rect(m + (win.width - 2 * m) * 0.3f,
                                                               gameState().adHeight + tableH * 0.3f,
                                                               (win.width - 2 * m) * 0.4f, tableH * 0.4f));
    m_loadingView->showBg(false);
    addChild(m_loadingView, kBackButtonZ - 1);

    m_sortType = UIViewHistoryDate::kSortByDate;
    // Loading comes last because it starts the spinner at once, and its answer fills the bubble
    // row and the table made above.
    loadDatelist();
    return true;
}

// Requests can overlap, so only the step from 0 to 1 starts the animation. Two quick tab taps
// count 1, 2 and then back to 1 and 0, and the spinner stops only at the final answer.
void ZiHistoryViewController::loadingBegins() {
    if (m_loading++ == 0) m_loadingView->startAnimating();
}

void ZiHistoryViewController::loadingEnds() {
    // The check for a positive count keeps a surplus call from pushing it below zero, which would
    // stop the next request from starting the spinner.
    if (m_loading > 0 && --m_loading == 0) m_loadingView->stopAnimating();
}

// The store answers in the order it was asked, so the answer to the last tap is the last to come
// and the one that stays.
void ZiHistoryViewController::loadDatelist() {
    // The callback holds a counted reference, so this object is still alive when the answer comes,
    // even if the screen has been replaced meanwhile.
    RefPtr<ZiHistoryViewController> self(this);
    auto done = [self](Array* list) {
        self->loadingEnds();
        self->updateDatelist(list);
    };
    // The count goes up before the store is asked, so even an answer given at once would find it
    // raised.
    loadingBegins();
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    if (m_sortType == UIViewHistoryDate::kSortByDate)
        store->loadAllDate(done);
    else
        store->loadAllZi(done);
}

void ZiHistoryViewController::loadRecords(PicInfo* entry) {
    RefPtr<ZiHistoryViewController> self(this);
    auto done = [self](Array* records) {
        self->loadingEnds();
        self->m_recordList->removeAllObjects();
        // A null answer is treated like an empty one: the old records are already gone and the
        // grid ends up blank.
        if (records)
            for (Ref* record : *records) self->m_recordList->addObject(record);
        self->m_table->reloadData();
        // Another day or character starts at its newest writings, not at the old one's distance.
        self->m_table->setContentOffset(self->m_table->minContainerOffset());
    };
    loadingBegins();
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    if (m_sortType == UIViewHistoryDate::kSortByDate)
        store->loadItemsByDate(entry->date, done);
    else
        store->loadItemsByZi(entry->keyZi, done);
}

void ZiHistoryViewController::updateDatelist(Array* list) {
    // `list` may be the very array held now (or hold its entries): copy before emptying.
    std::vector<RefPtr<Ref>> entries;
    if (list)
        for (Ref* entry : *list) entries.emplace_back(entry);
    m_dateList->removeAllObjects();
    for (const auto& entry : entries) m_dateList->addObject(entry.get());
    for (Ref* bubble : *m_bubbles) static_cast<Node*>(bubble)->removeFromParent();
    m_bubbles->removeAllObjects();
    // This is reset before makeBubbles, which takes the highlight from it. The first bubble
    // therefore comes up selected, and the null click below only has to load its records.
    m_selectedBubble = 0;

    const float W = m_bubbleSize.width, H = m_bubbleSize.height;
    const int m = static_cast<int>(getLayoutUnit() * 40);
    const int n = static_cast<int>(m_dateList->count());
    // The width covers all entries, not just the bubbles made so far, so the row can scroll
    // towards those still to come. With m = 40, W = 200 and 10 entries it is 2400.
    m_bubbleRow->getContainer()->setContentSize(Size(n * (m + W), H));
    m_bubbleRow->setContentOffset(Vec2(0, 0), false);
    // The added one covers a bubble that is partly in view. A view 944 wide with steps of 240
    // gives 3 + 1 = 4, so 8 bubbles are made at first.
    const int page = static_cast<int>(m_bubbleRow->getViewSize().width / (m + W)) + 1;
    makeBubbles(page * (1 + kBubblePagesAhead));
    viewHistoryDateDidClick(nullptr);
}

void ZiHistoryViewController::scrollViewDidScroll(ScrollView* view) {
    // This object is the table's delegate as well, so scrolling of any view but the bubble row is
    // ignored.
    if (view != m_bubbleRow || m_bubbleSize.width <= 0) return;
    const int m = static_cast<int>(getLayoutUnit() * 40);
    const float step = m + m_bubbleSize.width;
    // The offset is negative as the row scrolls left.
    const int lastInView =
        static_cast<int>((-view->getContentOffset().x + view->getViewSize().width) / step) + 1;
    const int page = static_cast<int>(view->getViewSize().width / step) + 1;
    // At offset -500, with a view of 944 and steps of 240, lastInView is 6 + 1 = 7 and the page is
    // 4, so bubbles up to the eleventh are asked for.
    makeBubbles(lastInView + page * kBubblePagesAhead);
}

// `count` is a total, not an amount to add. The loop resumes after the bubbles already made and
// stops at the last entry, so repeated or smaller requests make no duplicates, and a bubble's
// place in m_bubbles equals its entry's place in m_dateList.
void ZiHistoryViewController::makeBubbles(int count) {
    const Size view = m_bubbleRow->getViewSize();
    const float W = m_bubbleSize.width, H = m_bubbleSize.height;
    const int m = static_cast<int>(getLayoutUnit() * 40);
    const int n = std::min(count, static_cast<int>(m_dateList->count()));
    Node* container = m_bubbleRow->getContainer();
    for (int i = static_cast<int>(m_bubbles->count()); i < n; ++i) {
        UIViewHistoryDate* bubble = UIViewHistoryDate::createWithFrame(
            Rect(m + i * (m + W), static_cast<int>((view.height - H) * 0.5f), W, H));
        bubble->setIndex(i);
        bubble->setSortType(m_sortType);
        bubble->setColorType(m_sortType == UIViewHistoryDate::kSortByDate ? UIViewHistoryDate::kColorBlue
                                                                          : UIViewHistoryDate::kColorWhite);
        bubble->setAnchorPoint(Vec2(0, 0));
        bubble->setName("historyBubble_" + std::to_string(i));
        container->addChild(bubble);
        bubble->updateItem(m_dateList->at<PicInfo>(static_cast<size_t>(i)));
        bubble->setDelegate(this);
        // A bubble made later, while scrolling, also takes its look from m_selectedBubble, so the
        // highlight stays on one bubble.
        bubble->selectItem(i == m_selectedBubble);
        m_bubbles->addObject(bubble);
    }
}

void ZiHistoryViewController::viewHistoryDateDidClick(UIViewHistoryDate* bubble) {
    if (m_dateList->empty()) {
        // Nothing to show; a grid left from the other grouping goes too.
        m_recordList->removeAllObjects();
        m_table->reloadData();
        return;
    }
    const int index = bubble ? bubble->getIndex() : 0;
    // A negative index is raised to 0 first, since the cast to size_t would turn it into a huge
    // position.
    auto* entry = m_dateList->at<PicInfo>(static_cast<size_t>(std::max(0, index)));
    if (!entry) return;
    // The selected look follows the tap.
    if (bubble) {
        m_selectedBubble = index;
        for (Ref* b : *m_bubbles) static_cast<UIViewHistoryDate*>(b)->selectItem(b == bubble);
    }
    loadRecords(entry);
}

void ZiHistoryViewController::viewSegmenDidClick(UIViewSegment*, UIViewSegmentItem* item) {
    // A missing item or info ends the call here, and a title matching neither constant changes
    // nothing.
    SegmentItemInfo* info = item ? item->getInfo() : nullptr;
    if (!info) return;
    if (info->getTitle() == kByDate) {
        m_sortType = UIViewHistoryDate::kSortByDate;
        loadDatelist();
    } else if (info->getTitle() == kByZi) {
        m_sortType = UIViewHistoryDate::kSortByZi;
        loadDatelist();
    }
}

bool ZiHistoryViewController::picturesLoading() const {
    if (!m_table) return false;
    for (ssize_t i = 0, n = m_table->numberOfCells(); i < n; ++i) {
        TableViewCell* cell = m_table->cellAtIndex(i);
        // A row that has no cell at the moment, or whose cell lacks the tagged view, counts as not
        // loading.
        auto* row = cell ? dynamic_cast<UIViewCellZiHistory*>(cell->getChildByTag(kRowTag)) : nullptr;
        if (row && row->isLoading()) return true;
    }
    return false;
}

ssize_t ZiHistoryViewController::numberOfCellsInTableView(TableView*) {
    const ssize_t n = static_cast<ssize_t>(m_recordList->count());
    // Division rounded up, so a partly filled last row is counted. At four per row, 10 records
    // give 13 / 4 = 3 rows, 8 give 2 and none give 0.
    return (n + m_picturesPerRow - 1) / m_picturesPerRow;
}

Size ZiHistoryViewController::cellSizeForTable(TableView* table) {
    return Size(table->getViewSize().width, m_cellHeight);
}

TableViewCell* ZiHistoryViewController::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = nullptr;
    // The helper fills `cell` by reference and returns the row view inside it. The cell may be a
    // reused one, so the counts and contents are set again on each call.
    auto* row = reuseOrMakeRow<UIViewCellZiHistory>(table, kRowTag, cellSizeForTable(table), this, cell);
    if (!row) return cell;
    row->setCellItemNum(m_picturesPerRow);
    const ssize_t rows = numberOfCellsInTableView(table);
    // The last row holds what the full rows before it leave over: 10 records in 3 rows of four
    // leave 10 - 8 = 2, while 8 records in 2 rows leave a full 4.
    const int total = idx == rows - 1 ? static_cast<int>(m_recordList->count()) -
                                            m_picturesPerRow * static_cast<int>(rows - 1)
                                      : m_picturesPerRow;
    row->setCellItemTotal(total);
    row->updateItem(static_cast<int>(idx), m_recordList);
    return cell;
}

void ZiHistoryViewController::viewCellZiHistoryDidClick(UIViewCellZiHistory*, UIViewZiHistory*, int index) {
    auto* record = m_recordList->at<PicInfo>(static_cast<size_t>(std::max(0, index)));
    // The lookup above raises a negative index to 0, so it is rejected here; otherwise a bad index
    // would open the first record.
    if (index < 0 || !record) return;
    // The level is taken from the record's character and stored in the shared game state before
    // the next scene is built.
    gameState().game_level = UIViewXuehanzi::sharedUIViewXuehanzi()->getLevelOfKeyZi(record->keyZi);
    Director::getInstance()->replaceScene(WriteFinishViewController::scene(record));
}

void ZiHistoryViewController::onBtnClick(Ref* sender) {
    AudioEngine::getInstance()->playEffect(kButtonTapSound);
    // A null sender, or one that is not a Node, gives null here, so the sound plays but the screen
    // stays.
    auto* node = dynamic_cast<Node*>(sender);
    if (node && node->getTag() == kBackTag)
        Director::getInstance()->replaceScene(MenuViewController::scene());
}
