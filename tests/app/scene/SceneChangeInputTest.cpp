// Presses that come while a screen is being replaced (between the press that asked for the change
// and the frame that shows the new screen) act on nothing: a quick child's triple press on "next"
// moves one character, not three.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/GameState.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/ControlButton.h"
#include "tests/app/scene/NavFixture.h"

using namespace engine;
using lianzi::test::NavTest;

namespace {

class SceneChangeInputTest : public NavTest {
public:
    EventDispatcher* events() const { return Director::getInstance()->getEventDispatcher(); }
    // Taps `button` of the running lesson `times` times with no frame between them.
    void tapsWithinOneFrame(UIViewXuehanzi::Button button, int times) {
        const Vec2 at = centreOf(UIViewXuehanzi::sharedUIViewXuehanzi()->getButton(button));
        for (int i = 0; i < times; ++i) {
            events()->dispatchTouchBegan(0, at);
            events()->dispatchTouchEnded(0, at);
        }
    }
};

TEST_F(SceneChangeInputTest, PressesWhileTheScreenIsReplacedAreIgnored) {
    struct Case {
        const char* name;
        int from;  // the lesson shown first
        std::function<void(SceneChangeInputTest&)> presses;
        int lesson;  // the lesson shown after, -1 for the grid
    };
    const Case cases[] = {
        {"three taps on next in the lesson of the first character", 0,
         [](SceneChangeInputTest& t) { t.tapsWithinOneFrame(UIViewXuehanzi::kBtnNext, 3); }, 1},
        // (From the fourth character on, the hub asks for a rating: the lessons here stay below.)
        {"three taps on previous", 2,
         [](SceneChangeInputTest& t) { t.tapsWithinOneFrame(UIViewXuehanzi::kBtnPre, 3); }, 1},
        {"the back key, then a tap on next before the frame", 1,
         [](SceneChangeInputTest& t) {
             t.events()->dispatchKeyPressed(KeyCode::Back);
             t.events()->dispatchKeyReleased(KeyCode::Back);
             t.tapsWithinOneFrame(UIViewXuehanzi::kBtnNext, 1);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(GameViewController::sceneWithLevel(c.from));
        headless().step(0.5f);
        ASSERT_EQ(gameState().game_level, c.from);
        c.presses(*this);
        headless().step(0.5f);
        if (c.lesson < 0) {
            EXPECT_NE(running<GuankaViewController>(), nullptr);
        } else {
            EXPECT_NE(running<GameViewController>(), nullptr);
            EXPECT_EQ(gameState().game_level, c.lesson);
        }
        EXPECT_EQ(running<MenuViewController>(), nullptr);
    }
}

// The back key in the frame after a tap on a character of the grid: the lesson comes up; the grid
// that is leaving does not send the child back to the menu instead.
TEST_F(SceneChangeInputTest, TheBackKeyOnALeavingGridIsNotHeard) {
    show(GuankaViewController::scene());
    headless().step(0.5f);
    Node* fourth = runningScene()->findDescendantByName("guankaItem_3");
    ASSERT_NE(fourth, nullptr);
    const Vec2 at = centreOf(fourth);
    events()->dispatchTouchBegan(0, at);
    events()->dispatchTouchEnded(0, at);
    events()->dispatchKeyPressed(KeyCode::Back);
    events()->dispatchKeyReleased(KeyCode::Back);
    headless().step(0.5f);
    EXPECT_NE(running<GameViewController>(), nullptr);
    EXPECT_EQ(running<MenuViewController>(), nullptr);
    EXPECT_EQ(gameState().game_level, 3);
}

// A triple press at a child's pace (a frame or a few between the taps) moves one character; presses
// further apart than the lesson's settling time each move one.
TEST_F(SceneChangeInputTest, AQuickTriplePressMovesOneCharacterAndSlowerPressesEachMoveOne) {
    struct Case {
        const char* name;
        float between;  // seconds between the taps
        int lesson;     // shown after three taps on "next" from the first character
    };
    const Case cases[] = {
        {"a frame apart", 0.0f, 1},
        {"a tenth of a second apart", 0.1f, 1},
        {"longer than the settling apart", UIViewXuehanzi::kNavigationSettle + 0.1f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(GameViewController::sceneWithLevel(0));
        headless().step(0.5f);
        for (int i = 0; i < 3; ++i) {
            headless().tap(
                centreOf(UIViewXuehanzi::sharedUIViewXuehanzi()->getButton(UIViewXuehanzi::kBtnNext)));
            if (c.between > 0) headless().step(c.between);
        }
        headless().step(0.5f);
        EXPECT_EQ(gameState().game_level, c.lesson);
    }
}

}  // namespace
