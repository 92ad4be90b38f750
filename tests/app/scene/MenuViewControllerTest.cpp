#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/GameKeys.h"
#include "Classes/common/ParentalGateViewController.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/SettingViewController.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/ControlButton.h"
#include "tests/app/scene/MenuFixture.h"
#include "tests/support/LocalServer.h"

using namespace engine;
using lianzi::test::LocalServer;
using lianzi::test::MenuTest;

namespace {

TEST_F(MenuTest, ButtonRowHoldsTheEntriesInOrder) {
    struct Case {
        bool reviewFinished;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {true, {"字库", "记录", "设置", "更多"}},
        {false, {"字库", "记录", "设置"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reviewFinished);
        gameState().app_check_has_finished = c.reviewFinished;
        MenuViewController* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(titlesOf(menu), c.titles);
        const int tags[] = {menuTag("rebv"), menuTag("HIST"), menuTag("semv"), menuTag("mebv")};
        for (size_t i = 0; i < c.titles.size(); ++i)
            EXPECT_EQ(menu->getButtons()->at<Node>(i)->getTag(), tags[i]) << i;
        // One row, evenly spread: equal gaps between the buttons and at both ends.
        const int n = int(c.titles.size());
        const Rect first = menu->getButtons()->at<Node>(0)->getBoundingBox();
        const int gap = int((1024 - n * int(first.size.width)) / (n + 1));
        for (int i = 0; i < n; ++i) {
            const Rect box = menu->getButtons()->at<Node>(size_t(i))->getBoundingBox();
            EXPECT_EQ(box.origin.x, gap + i * (gap + int(box.size.width))) << i;
            EXPECT_EQ(box.origin.y, first.origin.y) << i;
        }
        // Between the bottom edge and the logo.
        EXPECT_EQ(first.origin.y, int((int(menu->getLogo()->getPositionY()) - int(first.size.height)) / 2));
    }
    EXPECT_EQ(menuTag("rebv"), 'r' | 'e' << 8 | 'b' << 16 | 'v' << 24);
}

TEST_F(MenuTest, LogoFloatsUpAndDown) {
    MenuViewController* menu = openMenu();
    // Read before any step, while the logo is still at its lowest point; the later heights are
    // compared with it.
    const float y0 = menu->getLogo()->getPositionY();
    // Logo: 560 x 300 at scale 1, c = int(384 - 128) = 256, y = int(256 + (768 - 256 - 300) / 2).
    EXPECT_EQ(menu->getLogo()->getPositionX(), 232);
    EXPECT_NEAR(y0, 362, 0.5f);
    headless().step(2.0f);
    // The movement takes 2 seconds up and 2 back, so stepping 2 seconds at a time lands on its two
    // ends.
    EXPECT_NEAR(menu->getLogo()->getPositionY(), y0 + 20, 0.5f);
    headless().step(2.0f);
    EXPECT_NEAR(menu->getLogo()->getPositionY(), y0, 0.5f);
    // The balloon: scale u, one width in from the left, two heights down from the top.
    ASSERT_NE(menu->getBalloon(), nullptr);
    // The balloon measures 110 x 170 here, which puts it at y = 768 - 340 = 428.
    EXPECT_EQ(menu->getBalloon()->getPosition(), Vec2(110, 768 - 2 * 170));
    EXPECT_EQ(headless().audio()->backgroundMusicPath(), "sound/bg.mp3");
}

// Settings paints the whole window over the menu: while it stands (with the parental gate over
// it or not), the logo floating under it draws no frame; it floats on all the while, and the frame
// after the panel closes shows it again, moving.
TEST_F(MenuTest, TheLogoUnderSettingsDrawsNoFrameAndMovesAgainOnceTheyClose) {
    MenuViewController* menu = openMenu();
    Director* director = Director::getInstance();
    director->setDrawOnlyWhenChanged(true);
    auto framesOver = [director](int n) {
        const unsigned long before = director->getDrawnFrames();
        for (int i = 0; i < n; ++i) director->step(1.0f / 60);
        return int(director->getDrawnFrames() - before);
    };
    for (const bool gate : {false, true}) {
        SCOPED_TRACE(gate ? "the gate over settings" : "settings");
        EXPECT_EQ(framesOver(30), 30);  // the logo floats
        RefPtr<SettingViewController> panel(SettingViewController::create());
        panel->show();
        if (gate) ParentalGateViewController::ask([] {});
        ASSERT_EQ(ParentalGateViewController::current() != nullptr, gate);
        // The panel's sparkles come to rest (ten seconds untouched, then the last ones' six).
        framesOver(int(Director::kAmbientRestAfter + 8) * 60);
        const float y = menu->getLogo()->getPositionY();
        EXPECT_LE(framesOver(120), 2);
        EXPECT_NE(menu->getLogo()->getPositionY(), y);
        if (gate) ParentalGateViewController::current()->close();
        panel->close();
        EXPECT_EQ(framesOver(1), 1);
    }
    EXPECT_EQ(framesOver(30), 30);
    director->setDrawOnlyWhenChanged(false);
}

// Windows up to 800 wide make the buttons 250 wide where that row fits; a row that would not
// fit (four buttons in 800) is scaled down until it does, with a margin between the buttons.
struct NarrowRow {
    Size window;
    bool fourButtons;
    float width;  // every button's width; 0: shrunk to fit
};

class NarrowMenuTest : public MenuTest, public ::testing::WithParamInterface<NarrowRow> {
protected:
    Size windowSize() const override { return GetParam().window; }
};
class JustWiderMenuTest : public MenuTest {
protected:
    // One unit past the 800 limit, where the narrow-window rule must no longer apply.
    Size windowSize() const override { return Size(801, 600); }
};

TEST_P(NarrowMenuTest, RowOfButtonsFitsTheWindow) {
    const NarrowRow& c = GetParam();
    gameState().app_check_has_finished = c.fourButtons;
    MenuViewController* menu = openMenu();
    const float w = c.window.width;
    const int margin = int(w / 2048 * 40);
    float right = 0, width = -1;
    for (Ref* b : *menu->getButtons()) {
        const Rect box = static_cast<Node*>(b)->getBoundingBox();
        if (c.width > 0) EXPECT_FLOAT_EQ(box.size.width, c.width);
        if (width >= 0) EXPECT_FLOAT_EQ(box.size.width, width);  // one size for the whole row
        width = box.size.width;
        EXPECT_GE(box.getMinX(), right + (c.width > 0 ? 0 : margin - 1)) << "overlaps the one before";
        right = box.getMaxX();
        EXPECT_GE(box.getMinY(), 0);
        EXPECT_LE(box.getMaxY(), c.window.height);
    }
    EXPECT_LE(right, w - (c.width > 0 ? 0 : margin - 1));
    if (c.width == 0) EXPECT_LT(width, 250);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NarrowMenuTest,
                         ::testing::Values(NarrowRow{Size(800, 600), false, 250},
                                           NarrowRow{Size(800, 600), true, 0},
                                           NarrowRow{Size(640, 480), true, 0},
                                           NarrowRow{Size(768, 576), true, 0}),
                         [](const ::testing::TestParamInfo<NarrowRow>& info) {
                             return std::to_string(int(info.param.window.width)) + "x" +
                                    std::to_string(int(info.param.window.height)) +
                                    (info.param.fourButtons ? "_four_buttons" : "_three_buttons");
                         });

TEST_F(JustWiderMenuTest, WindowOf801KeepsThePictureSize) {
    MenuViewController* menu = openMenu();
    for (Ref* b : *menu->getButtons()) {
        auto* button = static_cast<Node*>(b);
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
        EXPECT_LT(button->getBoundingBox().size.width, 250);
    }
}

// Portrait: the buttons stand in two rows of two (the last row alone when there are three), inside
// the window, under the logo, none over another, each a finger's size; the logo within the width.
class PortraitMenuTest : public MenuTest, public ::testing::WithParamInterface<NarrowRow> {
protected:
    Size windowSize() const override { return GetParam().window; }
};

TEST_P(PortraitMenuTest, ButtonsInTwoRowsUnderTheLogo) {
    const NarrowRow& c = GetParam();
    gameState().app_check_has_finished = c.fourButtons;
    MenuViewController* menu = openMenu();
    Array* buttons = menu->getButtons();
    ASSERT_EQ(buttons->count(), c.fourButtons ? 4u : 3u);
    const Rect logo = menu->getLogo()->getBoundingBox();
    EXPECT_GE(logo.getMinX(), 0);
    EXPECT_LE(logo.getMaxX(), c.window.width);
    std::vector<Rect> boxes;
    for (Ref* b : *buttons) boxes.push_back(static_cast<Node*>(b)->getBoundingBox());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        const Rect& box = boxes[i];
        EXPECT_GE(std::min(box.size.width, box.size.height), minimumTargetSize() - 0.5f);
        EXPECT_GE(box.getMinX(), 0);
        EXPECT_LE(box.getMaxX(), c.window.width);
        EXPECT_GE(box.getMinY(), 0);
        EXPECT_LE(box.getMaxY(), logo.getMinY());
        // Two to a row, in order: the first two side by side above the others.
        if (i % 2 == 1) {
            EXPECT_EQ(box.getMinY(), boxes[i - 1].getMinY());
            EXPECT_GT(box.getMinX(), boxes[i - 1].getMaxX());
        }
        if (i >= 2) EXPECT_LT(box.getMaxY(), boxes[i - 2].getMinY());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PortraitMenuTest,
                         ::testing::Values(NarrowRow{Size(768, 1024), true, 0},
                                           NarrowRow{Size(390, 844), true, 0},
                                           NarrowRow{Size(390, 844), false, 0},
                                           NarrowRow{Size(1080, 1920), true, 0}),
                         [](const ::testing::TestParamInfo<NarrowRow>& info) {
                             return std::to_string(int(info.param.window.width)) + "x" +
                                    std::to_string(int(info.param.window.height)) +
                                    (info.param.fourButtons ? "_four_buttons" : "_three_buttons");
                         });

// A wide, low window puts the logo low, so the row's own place is below the banner.
class LowMenuTest : public MenuTest {
protected:
    Size windowSize() const override { return Size(1024, 465); }
};

TEST_F(LowMenuTest, RowIsRaisedToTheBannerHeight) {
    gameState().adHeight = 0;
    const float own = openMenu()->getButtons()->at<Node>(0)->getPositionY();
    ASSERT_LT(own, 64);
    ASSERT_GE(own, 0);
    gameState().adHeight = 64;
    MenuViewController* menu = openMenu();
    for (Ref* b : *menu->getButtons()) EXPECT_EQ(static_cast<Node*>(b)->getPositionY(), 64);
}

TEST_F(MenuTest, BackTwiceStacksTwoQuitDialogsAndCancelClosesTheTopOne) {
    openMenu();
    headless().backKey();
    headless().backKey();
    // The list comes bottom first, so index 1 is the dialog opened by the second back key.
    std::vector<UIViewAlert*> shown = alerts(MenuViewController::kQuitAlertTag);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]->getTitleLabel()->getString(), "退出游戏");
    UIViewAlert* top = shown[1];
    auto* cancel = dynamic_cast<ControlButton*>(top->getChildByTag(1));
    ASSERT_NE(cancel, nullptr);
    headless().tap(centreOf(cancel));
    headless().step();
    shown = alerts(MenuViewController::kQuitAlertTag);
    ASSERT_EQ(shown.size(), 1u);
    // top is only compared by address here and not dereferenced, since its dialog has been closed.
    EXPECT_NE(shown[0], top);
    EXPECT_FALSE(headless().director()->isEnded());
}

TEST_F(MenuTest, ConfirmingTheQuitDialogEndsTheDirector) {
    openMenu();
    headless().backKey();
    std::vector<UIViewAlert*> shown = alerts(MenuViewController::kQuitAlertTag);
    ASSERT_EQ(shown.size(), 1u);
    auto* ok = dynamic_cast<ControlButton*>(shown[0]->getChildByTag(0));
    ASSERT_NE(ok, nullptr);
    // The touch is split so that a frame passes while the button is held; the director must have
    // ended right after the release, with no further step.
    headless().touchDown(centreOf(ok));
    headless().step();
    headless().touchUp(centreOf(ok));
    EXPECT_TRUE(headless().director()->isEnded());
}

TEST_F(MenuTest, EntriesLeadToTheirScreensWithTheButtonSound) {
    int moreApps = 0, settings = 0;
    // The two panels are replaced by counters, so their taps leave the menu running and the same
    // menu can go on to the course.
    auto savedMore = MenuPanelSeam::showMoreApps, savedSettings = MenuPanelSeam::showSettings;
    MenuPanelSeam::showMoreApps = [&] { ++moreApps; };
    MenuPanelSeam::showSettings = [&] { ++settings; };

    MenuViewController* menu = openMenu();
    // Drops the sounds of opening the menu, so the effects counted below come from the three taps
    // alone.
    headless().audio()->clearCalls();
    headless().tap(centreOf(button(menu, "设置")));
    headless().tap(centreOf(button(menu, "更多")));
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(moreApps, 1);
    EXPECT_EQ(running<MenuViewController>(), menu);

    // Zero is a value the loaded list cannot have, so finding 60 afterwards proves that the tap
    // loaded it again.
    MapLayer::sharedMapLayer()->setTotalLevel(0);
    headless().tap(centreOf(button(menu, "字库")));
    headless().step();
    // The level list was loaded again before the grid was built.
    EXPECT_EQ(MapLayer::sharedMapLayer()->getTotalLevel(), 60);
    EXPECT_NE(running<GuankaViewController>(), nullptr);
    const std::string sound = "data/qiaolumen/sound/se_button.wav";
    EXPECT_EQ(headless().audio()->effectsPlayed(), (std::vector<std::string>{sound, sound, sound}));
    // Leaving stopped the music but kept it loaded.
    auto stops = headless().audio()->callsOf("stopBackgroundMusic");
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.back().args, std::vector<float>{0});

    // The replacements refer to counters local to this test, so the saved functions go back before
    // the counters disappear.
    MenuPanelSeam::showMoreApps = savedMore;
    MenuPanelSeam::showSettings = savedSettings;
}

TEST_F(MenuTest, EveryMenuLoadsTheLevelList) {
    for (int i = 0; i < 2; ++i) {
        // Reset on each pass, so that the second menu cannot pass on the count the first one
        // loaded.
        MapLayer::sharedMapLayer()->setTotalLevel(0);
        openMenu();
        EXPECT_EQ(MapLayer::sharedMapLayer()->getTotalLevel(), 60) << i;
    }
}

// Later menus of a run leave the version check alone, however often the child comes back.
TEST_F(MenuTest, ReturningFromTheCourseStartsNoSecondCheck) {
    openMenu();
    headless().step();
    // Later counts are compared with this one, so the number of runs recorded before does not
    // matter.
    const int runs = UserDefault::getInstance()->getIntegerForKey(kKeyRunCount);
    for (int i = 0; i < 3; ++i) {
        show(GuankaViewController::scene());
        headless().backKey();
        headless().step();
        ASSERT_NE(running<MenuViewController>(), nullptr);
    }
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(kKeyRunCount), runs);
}

}  // namespace
