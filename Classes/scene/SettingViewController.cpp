/*
 * Builds the settings table and acts on taps in its rows. init turns the current settings into
 * VideoInfo entries, and tableCellAtIndex copies an entry's tag into its row, so a tap is
 * recognised by tag and not by position. The entries hold finished text, so a changed stroke
 * setting reaches the screen only after refreshStrokeRows has rebuilt the titles. The version
 * check is a shared object with one delegate: the panel takes that place when its row is tapped
 * and gives it up on closing or destruction.
 */
#include "Classes/scene/SettingViewController.h"

#include <algorithm>

#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/MakerServer.h"
#include "Classes/common/ObjString.h"
#include "Classes/common/ParentalGateViewController.h"
#include "Classes/common/ScreenPreamble.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/TableRow.h"
#include "Classes/scene/AppCheckVersionPrompt.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/TableViewCell.h"

using namespace engine;

namespace {

constexpr const char* kTitle = "设置";
constexpr const char* kRateTitle = "亲，好用赞一个！";
constexpr const char* kCheckVersionTitle = "检查版本";
constexpr const char* kUpdatePromptTimer = "SettingViewController.updatePrompt";
constexpr int kTitleBarZ = 30000;

// Reads the setting at the moment of the call; a title made earlier goes stale once the flag
// flips.
std::string strokeDirectionTitle() {
    return std::string("笔画方向：") + (gameState().strict_direction ? "要判断" : "不判断");
}

// Zero and negative counts both read as off; a count of 3 gives "笔画提示：错3次后演示".
std::string hintTitle() {
    if (gameState().hint_misses <= 0) return "笔画提示：关";
    return "笔画提示：错" + std::to_string(gameState().hint_misses) + "次后演示";
}

VideoInfo* entry(const std::string& title, int32_t tag) {
    VideoInfo* info = VideoInfo::create();
    info->setTitle(title);
    info->setTag(tag);
    return info;
}

}  // namespace

SettingViewController* SettingViewController::create() {
    return createAndInit<SettingViewController>();
}

// Also covers a panel destroyed without close(), which would leave the shared checker pointing at
// a dead delegate. The table is a child that the base class releases after this body, so its
// pointers back to the panel are cleared first.
SettingViewController::~SettingViewController() {
    leaveVersionCheck();
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

bool SettingViewController::init() {
    if (!PopViewController::init()) return false;
    setTitle(kTitle);
    // The back key closes the panel as its back button does; the menu below must not hear it.
    listenForBackKey(
        this,
        [this] {
            // close() can drop the last reference to the panel, so one is held until the call has
            // returned.
            RefPtr<SettingViewController> self(this);
            close();
        },
        /*swallow=*/true);
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;
    const float u = getLayoutUnit();

    // Filled before reloadData below, which asks for the row count and the rows; the order here is
    // the order on screen.
    m_entries = Array::create();
    m_entries->addObject(entry(kRateTitle, kTagRate));
    m_entries->addObject(entry(kCheckVersionTitle + getAppVersion(), kTagCheckVersion));
    m_entries->addObject(entry(strokeDirectionTitle(), kTagStrokeDirection));
    m_entries->addObject(entry(hintTitle(), kTagHint));

    m_background = LayerColor::create(Color4B(27, 28, 30, 255), W, H);
    m_background->setPosition(0, 0);
    addChild(m_background);
    setWindowBackground(m_background);
    addCentredSparkles(this, kScreenSparkles);

    const float navibar = float(gameState().navibar_height);
    m_titleBar = UIViewPlayTitleBar::createWithFrame(Rect(0, H - navibar, W, navibar));
    m_titleBar->setDelegate(this);
    m_titleBar->getTitleLabel()->setString(kTitle);
    addChild(m_titleBar, kTitleBarZ);
    setNavibar(m_titleBar);

    // Cut to a whole number: a layout unit of 0.33 gives 58, not 58.08. cellSizeForTable reads it,
    // so it must be set before the table loads.
    m_rowHeight = int32_t(u * 176);

    // The table fills what the bottom and title bars leave: with a height of 1000 and bars of 100
    // and 88 it gets 812. A window shorter than the two bars gives 0 instead of a negative size.
    const float tableHeight = std::max(0.0f, H - float(gameState().tabbar_height) - navibar);
    m_table = TableView::create(this, Size(W, tableHeight));
    m_table->setDirection(ScrollView::Direction::Vertical);
    m_table->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
    m_table->setPosition(0, float(gameState().tabbar_height));
    m_table->setDelegate(this);
    addChild(m_table);
    m_table->reloadData();
    return true;
}

ssize_t SettingViewController::numberOfCellsInTableView(TableView*) {
    return ssize_t(m_entries->count());
}

Size SettingViewController::cellSizeForTable(TableView* table) {
    return Size(table->getViewSize().width, float(m_rowHeight));
}

// The helper returns the row view and hands the table cell back through its last argument. A
// reused row still carries another entry's tag and text, so both are set on each request.
TableViewCell* SettingViewController::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = nullptr;
    auto* row = reuseOrMakeRow<UIViewCellSetting>(table, kRowTag, cellSizeForTable(table), this, cell);
    if (!row) return cell;
    VideoInfo* info = m_entries->at<VideoInfo>(size_t(idx));
    if (info) {
        row->setIndex(info->getTag());
        row->updateItem(info);
    }
    return cell;
}

void SettingViewController::viewCellSettingDidClick(UIViewCellSetting* cell) {
    if (!cell) return;
    // A check can report back before checkVersionAppStore returns, so the panel is kept alive for
    // the whole handler.
    RefPtr<SettingViewController> self(this);
    AppCheckVersion* checker = AppCheckVersion::sharedAppCheckVersion();
    if (cell->getIndex() == kTagCheckVersion) {
        // A check answered from the per-run cache reports during checkVersionAppStore: register
        // first.
        checker->setDelegate(this);
        // Without this mark leaveVersionCheck does nothing, and the checker would keep its pointer
        // to the panel.
        m_registeredWithCheck = true;
        // The menu names the version document at its first start; a panel opened without it
        // (another start-up road) still checks the maker's server.
        ObjString* document = checker->getStrAppstoreAppId();
        if (!document || document->getString().empty())
            checker->setStrAppstoreAppId(serverAddress(kVersionDocumentPath));
        checker->checkVersionAppStore();
    } else if (cell->getIndex() == kTagRate) {
        checker->gotoUpdate();
    } else if (cell->getIndex() == kTagStrokeDirection) {
        // The panel may be gone when the gate is answered: it is held until then.
        ParentalGateViewController::ask([self] {
            // The flag is read when the gate is answered, not when the row was tapped, so the
            // stored value at that time is the one that flips.
            setStrictDirection(!gameState().strict_direction);
            self->refreshStrokeRows();
        });
    } else if (cell->getIndex() == kTagHint) {
        // This setting steps on at once, without the gate.
        setHintMisses(nextHintMisses(gameState().hint_misses));
        refreshStrokeRows();
    }
}

// Changes the entry first, then the row if the table has a cell for it now. A row without a cell
// needs nothing more, since tableCellAtIndex reads the new title when the row is next built.
void SettingViewController::refreshStrokeRows() {
    for (size_t i = 0; i < m_entries->count(); ++i) {
        VideoInfo* info = m_entries->at<VideoInfo>(i);
        if (info->getTag() == kTagStrokeDirection)
            info->setTitle(strokeDirectionTitle());
        else if (info->getTag() == kTagHint)
            info->setTitle(hintTitle());
        else
            continue;
        TableViewCell* cell = m_table ? m_table->cellAtIndex(ssize_t(i)) : nullptr;
        auto* row = cell ? dynamic_cast<UIViewCellSetting*>(cell->getChildByTag(kRowTag)) : nullptr;
        if (row) row->updateItem(info);
    }
}

// The offer waits on a timer of this node, so it is not raised from inside the checker's callback;
// the "latest version" answer below is shown directly.
void SettingViewController::appCheckVersionDidUpdate(AppCheckVersion* checker) {
    scheduleOnce(
        [this, checker](float) {
            RefPtr<SettingViewController> self(this);
            showVersionUpdateAlert(checker, this);
        },
        kUpdatePromptDelay, kUpdatePromptTimer);
}

void SettingViewController::appCheckVersionNoUpdate(AppCheckVersion*) {
    showVersionLatestAlert(this);
}

void SettingViewController::appCheckVersionDidEnd(AppCheckVersion*) {}

void SettingViewController::viewAlertClick(UIViewAlert* alert, int index) {
    // "确定" on the update offer opens the store page; every other button only closes its dialog.
    versionAlertClicked(alert, index, AppCheckVersion::sharedAppCheckVersion());
}

void SettingViewController::viewPlayTitleBarDidClickBack(UIViewPlayTitleBar*) {
    close();
}

// The check is left before the base class closes the panel, so a late result cannot raise a dialog
// for a closed panel.
void SettingViewController::close() {
    leaveVersionCheck();
    PopViewController::close();
}

// Can run twice: after close() has cleared the mark, the destructor's call returns at once. The
// delegate is compared before it is cleared because another object may have registered since, and
// its registration must survive.
void SettingViewController::leaveVersionCheck() {
    if (!m_registeredWithCheck) return;
    m_registeredWithCheck = false;
    AppCheckVersion* checker = AppCheckVersion::sharedAppCheckVersion();
    if (checker->getDelegate() == static_cast<AppCheckVersionDelegate*>(this)) checker->setDelegate(nullptr);
}
