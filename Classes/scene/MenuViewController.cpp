/*
 * Builds the main menu and routes each choice to another screen, panel or dialog. init lays out
 * the background, floating logo and buttons through menuInit, then loads the shared state on the
 * first run and has the hub count its levels. An integer tag ties the parts together: addItem
 * stores it, the button carries it, and onBtnItemClick branches on it, while dialogs come back
 * through viewAlertClick by their own tags. The version checker is shared with the rest of the
 * app, so the menu registers as its delegate and withdraws in onExit.
 */
#include "Classes/scene/MenuViewController.h"

#include <algorithm>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/MakerServer.h"
#include "Classes/common/ScreenPreamble.h"
#include "Classes/common/ScreenScene.h"
#include "Classes/common/SharedAssets.h"
#include "Classes/common/SizeClass.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/AppCheckVersionPrompt.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/MoreAppViewController.h"
#include "Classes/scene/SettingViewController.h"
#include "Classes/scene/ZiHistoryViewController.h"
#include "engine/action/EaseSineInOut.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

// The app center is made once and kept for the run; the settings panel is made anew each time.
std::function<void()> MenuPanelSeam::showMoreApps = [] {
    MoreAppViewController::sharedMoreAppViewController()->show();
};
// Both panels are reached through replaceable functions, so a caller can swap what opens without
// touching onBtnItemClick.
std::function<void()> MenuPanelSeam::showSettings = [] { SettingViewController::create()->show(); };
std::function<void()> MenuViewController::quitApp = [] { Director::getInstance()->end(); };

namespace {
constexpr const char* kMusic = "sound/bg.mp3";
constexpr const char* kBackground = "ui/common/main_bg.png";
constexpr const char* kBalloon = "ui/common/qiqiu.png";
constexpr const char* kLogo = "ui/logo_qiaolumen.png";
// Windows this narrow or narrower get buttons of this width.
constexpr float kNarrowWindow = 800;
constexpr float kNarrowButtonWidth = 250;
// The logo floats up and down by this many points, each way in this many seconds.
constexpr float kLogoFloat = 20;
constexpr float kLogoFloatTime = 2;
constexpr const char* kUpdateTimer = "menu.showVersionUpdate";

// Tag and delegate are set before the dialog is shown, because viewAlertClick tells dialogs apart
// by tag alone.
UIViewAlert* showAlert(const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons, int tag, UIViewAlertDelegate* delegate) {
    UIViewAlert* alert = UIViewAlert::create(title, message, buttons);
    alert->setTag(tag);
    alert->setDelegate(delegate);
    alert->show();
    return alert;
}
}  // namespace

Scene* MenuViewController::scene() {
    return sceneWithScreen<MenuViewController>();
}

MenuViewController* MenuViewController::create() {
    return createAndInit<MenuViewController>();
}

bool MenuViewController::init() {
    if (!LayerEx::init()) return false;
    m_keyListener = listenForBackKey(this, [this] { showQuitAlert(); });

    menuInit();
    // Once per run: the shared state, with the version check at its place in that order.
    if (takeFirstMenuInit()) loadFirstMenuState([this] { startVersionCheck(); });
    // Must follow the state load: the level count depends on the current game's name in
    // gameState(), and without a list of names the total becomes 0.
    MapLayer::sharedMapLayer()->parserGuanka();
    return true;
}

// The order of calls is the order of the buttons, left to right and, in portrait, top to bottom.
// The tag travels in value1 until menuInit copies it to the button. m_items must already exist.
void MenuViewController::addItem(const std::string& title, int tag) {
    PicInfo* item = PicInfo::create();
    item->title = title;
    item->value1 = tag;
    m_items->addObject(item);
}

// The order matters: the items decide how many buttons there are, and the logo must be placed
// before the buttons, whose height is worked out from its lower edge.
void MenuViewController::menuInit() {
    const Size win = Director::getInstance()->getWinSize();
    const float u = getLayoutUnit();

    AudioEngine::getInstance()->playBackgroundMusic(kMusic, true);

    m_items = Array::create();
    addItem("字库", kTagCourse);
    addItem("记录", kTagHistory);
    addItem("设置", kTagSettings);
    // The fourth entry depends on this flag, so the layouts below work from the item count, 3 or
    // 4, rather than a fixed number.
    if (gameState().app_check_has_finished) addItem("更多", kTagMoreApps);

    m_background = addCoverBackground(this, kBackground);

    Sprite* balloon = Sprite::create(kBalloon);
    // A picture that did not load leaves the balloon out and the rest of the menu is built as
    // usual.
    if (balloon->hasTexture()) {
        m_balloon = balloon;
        m_balloon->setScale(u);
        m_balloon->setAnchorPoint(Vec2(0, 0));
        const Size box = m_balloon->getBoundingBox().size;
        const int w = static_cast<int>(box.width), h = static_cast<int>(box.height);
        // One balloon width in from the left edge, with its top one balloon height below the top
        // of the window.
        m_balloon->setPosition(Vec2(w, win.height - 2 * h));
        addChild(m_balloon);
    }

    m_particles = addCentredSparkles(this, kScreenSparkles);

    m_logo = Sprite::create(kLogo);
    // In portrait this is capped at 90% of the window's width: for a logo 800 wide in a window of
    // 600 the cap is 540 / 800 = 0.675.
    m_logo->setScale(2 * u);
    // A narrow portrait window keeps the logo inside its width.
    if (isPortrait() && m_logo->getContentSize().width > 0)
        m_logo->setScale(std::min(2 * u, win.width * 0.9f / m_logo->getContentSize().width));
    m_logo->setAnchorPoint(Vec2(0, 0));
    {
        // c is about a third of the height, and the logo is centred between it and the top. With a
        // height of 600, c = 300 - 100 = 200, and a logo 200 high starts at 200 + (600 - 200 -
        // 200) / 2 = 300.
        const int c = static_cast<int>(win.height * 0.5f - static_cast<int>(win.height / 6));
        const Size box = m_logo->getBoundingBox().size;
        const int w = static_cast<int>(box.width), h = static_cast<int>(box.height);
        m_logo->setPosition(Vec2(static_cast<int>((win.width - w) * 0.5f),
                                 static_cast<int>(c + (win.height - c - h) * 0.5f)));
    }
    // The reversed move brings the logo back to its starting height, so endless repeats do not
    // make it drift.
    auto* up = EaseSineInOut::create(MoveBy::create(kLogoFloatTime, Vec2(0, kLogoFloat)));
    m_logo->runAction(RepeatForever::create(Sequence::create(up, up->reverse())));
    addChild(m_logo);

    const std::string normal =
        isIpad() ? "ui/ipad/mainmenu/FM_btn_kaishi.png" : "ui/iphone/mainmenu/FM_btn_kaishi.png";
    const std::string pressed =
        isIpad() ? "ui/ipad/mainmenu/FM_btn_kaishi_sel.png" : "ui/iphone/mainmenu/FM_btn_kaishi_sel.png";
    const int fontSize = evenFloor(u * 120.0);
    const int n = static_cast<int>(m_items->count());
    // The anchor is the lower left corner, so this is the logo's bottom edge at rest, before the
    // float has moved it.
    const int logoY = static_cast<int>(m_logo->getPositionY());
    m_buttons = Array::create();
    // Measured after any narrow-window scaling. The buttons are collected first and added to the
    // menu later, because one shrink factor for all depends on the widest.
    int widest = 0;
    for (int i = 0; i < n; ++i) {
        auto* item = m_items->at<PicInfo>(static_cast<size_t>(i));
        ControlButton* button = createBtn(
            normal, pressed, item->title, 18, 18, kAppFont, fontSize,
            [this](Ref* sender, ControlEvent event) { onBtnItemClick(sender, event); }, Color3B::WHITE,
            Color3B::WHITE, true);
        button->setTag(item->value1);
        button->setAnchorPoint(Vec2(0, 0));
        button->setName("menuButton_" + item->title);
        // Sets the scale from the unscaled width, so a picture 500 wide gets 0.5.
        if (win.width <= kNarrowWindow) button->setScale(kNarrowButtonWidth / button->getContentSize().width);
        widest = std::max(widest, static_cast<int>(button->getBoundingBox().size.width));
        m_buttons->addObject(button);
    }
    // A row wider than the window (four 250-wide buttons in 800) would overlap and run off both
    // edges: it is scaled down until it fits with a margin between the buttons.
    const int margin = static_cast<int>(u * 40);
    if (isPortrait()) {
        // The portrait layout also adds the buttons to the menu, so the row layout below must not
        // run after it.
        layoutPortraitButtons(n, widest, logoY, margin);
        return;
    }
    if (n > 0 && n * widest > win.width) {
        // With four buttons 250 wide, a window of 800 and a margin of 40, fit = (800 - 200) / 1000
        // = 0.6. Each button becomes 150 wide and the gaps below come out at (800 - 600) / 5 = 40.
        const float fit = (win.width - (n + 1) * margin) / float(n * widest);
        for (Ref* b : *m_buttons) static_cast<Node*>(b)->setScale(static_cast<Node*>(b)->getScale() * fit);
    }
    for (int i = 0; i < n; ++i) {
        auto* button = m_buttons->at<ControlButton>(static_cast<size_t>(i));
        const Size box = button->getBoundingBox().size;
        const int bw = static_cast<int>(box.width), bh = static_cast<int>(box.height);
        const int gap = static_cast<int>((win.width - n * bw) / (n + 1));
        int y = static_cast<int>((logoY - bh) / 2);
        // Keeps the row above the height reserved for the advertisement when the space under the
        // logo is low.
        if (y < gameState().adHeight) y = gameState().adHeight;
        button->setPosition(Vec2(gap + i * (gap + bw), y));
        addChild(button);
    }
}

void MenuViewController::layoutPortraitButtons(int n, int widest, int logoY, int margin) {
    // Two rows, two buttons to a row, centred between the bottom edge and the logo; each button
    // narrower than half the window and never lower than a finger's target.
    const Size win = Director::getInstance()->getWinSize();
    const int columns = 2, rows = (n + columns - 1) / columns;
    // Unlike the single row, the margins count in this test. With buttons 250 wide, a margin of 40
    // and a window of 480, 620 is too wide, so fit = (480 - 120) / 500 = 0.72 and each button
    // becomes 180 wide.
    if (n > 0 && columns * widest + (columns + 1) * margin > win.width) {
        const float fit = (win.width - (columns + 1) * margin) / float(columns * widest);
        for (Ref* b : *m_buttons) {
            auto* button = static_cast<Node*>(b);
            const float shortest = std::min(button->getContentSize().width, button->getContentSize().height);
            // The smallest scale at which the button's shorter side still reaches the minimum
            // target size; it wins over fit when the two disagree.
            const float floor = shortest > 0 ? minimumTargetSize() / shortest : 0.0f;
            button->setScale(std::max(button->getScale() * fit, floor));
        }
    }
    for (int i = 0; i < n; ++i) {
        auto* button = m_buttons->at<ControlButton>(static_cast<size_t>(i));
        const Size box = button->getBoundingBox().size;
        const int bw = static_cast<int>(box.width), bh = static_cast<int>(box.height);
        // The last row may be short: with three buttons, i = 2 gives min(2, 3 - 2) = 1, so that
        // button is centred alone.
        const int inRow = std::min(columns, n - (i / columns) * columns);
        const int gap = static_cast<int>((win.width - inRow * bw) / (inRow + 1));
        const int blockH = rows * bh + (rows - 1) * margin;
        int bottom = static_cast<int>((logoY - blockH) / 2);
        if (bottom < gameState().adHeight) bottom = gameState().adHeight;
        const int row = i / columns, col = i % columns;
        // y grows upwards, so row 0 gets the larger offset. With two rows of height 100, a margin
        // of 40 and the logo at 500, bottom = (500 - 240) / 2 = 130, the first row sits at 270 and
        // the second at 130.
        button->setPosition(Vec2(gap + col * (gap + bw), bottom + (rows - 1 - row) * (bh + margin)));
        addChild(button);
    }
}

// Passed to the first-run load only. A menu that skips that load leaves m_checker unset, which is
// why later uses fall back to the shared checker.
void MenuViewController::startVersionCheck() {
    m_checker = AppCheckVersion::sharedAppCheckVersion();
    // Delegate first: an answer from the cache arrives during the call.
    m_checker->setDelegate(this);
    m_checker->setStrAppstoreAppId(serverAddress(kVersionDocumentPath));
    m_checker->checkVersionAppStore();
}

void MenuViewController::onBtnItemClick(Ref* sender, ControlEvent) {
    AudioEngine::getInstance()->playEffect(kButtonTapSound, false, 1.0f, 0.0f, 1.0f);
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    if (tag == kTagHistory) {
        Director::getInstance()->pushScene(ZiHistoryViewController::scene());
    } else if (tag == kTagMoreApps) {
        MenuPanelSeam::showMoreApps();
    } else if (tag == kTagCourse) {
        // The grid reads the total number of levels while it builds its pages, so the count is
        // refreshed before the scene is made.
        MapLayer::sharedMapLayer()->parserGuanka();
        Director::getInstance()->replaceScene(GuankaViewController::scene());
    } else if (tag == kTagSettings) {
        MenuPanelSeam::showSettings();
    }
}

void MenuViewController::showQuitAlert() {
    showAlert("退出游戏", "亲，确定要关闭游戏吗？", {"确定", "取消"}, kQuitAlertTag, this);
}

void MenuViewController::appCheckVersionDidUpdate(AppCheckVersion* checker) {
    m_checker = checker;
    // A cached answer can arrive while init is still running, before this menu is on the stage.
    // The dialog goes on the running scene, so it waits for a timer.
    scheduleOnce([this](float) { showVersionUpdate(); }, kUpdatePromptDelay, kUpdateTimer);
}

void MenuViewController::showVersionUpdate() {
    showVersionUpdateAlert(m_checker ? m_checker.get() : AppCheckVersion::sharedAppCheckVersion(), this);
}

// For both dialogs only button 0 acts; any other button just leaves the menu as it was.
void MenuViewController::viewAlertClick(UIViewAlert* alert, int buttonIndex) {
    if (!alert) return;
    if (alert->getTag() == kQuitAlertTag) {
        if (buttonIndex == 0) quitApp();
        return;
    }
    if (alert->getTag() == kUpdateAlertTag && buttonIndex == 0)
        (m_checker ? m_checker.get() : AppCheckVersion::sharedAppCheckVersion())->gotoUpdate();
}

// The delegate is cleared only while it is still this menu, so another screen that has since
// registered with the shared checker keeps its answers.
void MenuViewController::onExit() {
    // The check may still answer; it must not reach a menu that is gone.
    if (m_checker && m_checker->getDelegate() == this) m_checker->setDelegate(nullptr);
    AudioEngine::getInstance()->stopBackgroundMusic(false);
    removeAllChildrenWithCleanup(true);
    // These nodes have just been removed from the menu, so the members must not go on pointing at
    // them.
    m_background = m_balloon = m_logo = nullptr;
    m_particles = nullptr;
    LayerEx::onExit();
}
