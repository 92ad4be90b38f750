// One press of the back key, held for a few frames as a person holds it, acts once, on the screen
// that was showing when it went down.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/ZiHistoryViewController.h"
#include "engine/input/EventDispatcher.h"
#include "tests/app/scene/NavFixture.h"

using namespace engine;
using lianzi::test::NavTest;

namespace {

class BackKeyTest : public NavTest {
protected:
    bool quitAlertShown() const {
        for (Node* n : Director::getInstance()->getRunningScene()->getChildren())
            if (auto* a = dynamic_cast<UIViewAlert*>(n);
                a && a->getTag() == MenuViewController::kQuitAlertTag)
                return true;
        return false;
    }
};

TEST_F(BackKeyTest, OnePressActsOnceWhereItWasPressed) {
    enum Screen { kGrid, kMenu };
    struct Case {
        const char* name;
        std::function<Scene*()> from;
        Screen to;
    } cases[] = {
        {"lesson to grid", [] { return GameViewController::sceneWithLevel(3); }, kGrid},
        {"grid to menu", [] { return GuankaViewController::scene(); }, kMenu},
        {"records to menu", [] { return ZiHistoryViewController::scene(); }, kMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.from());
        headless().backKey();
        headless().step(1.0f);
        EXPECT_EQ(running<GuankaViewController>() != nullptr, c.to == kGrid);
        EXPECT_EQ(running<MenuViewController>() != nullptr, c.to == kMenu);
        EXPECT_FALSE(quitAlertShown());
    }
}

TEST_F(BackKeyTest, AReleaseGoesOnlyToTheScreenThatHeardThePress) {
    show(GameViewController::sceneWithLevel(3));
    EventDispatcher* keys = Director::getInstance()->getEventDispatcher();
    keys->dispatchKeyPressed(KeyCode::Back);
    headless().frames(10);  // the grid comes up while the key is held
    ASSERT_NE(running<GuankaViewController>(), nullptr);
    keys->dispatchKeyReleased(KeyCode::Back);
    headless().frames(10);
    EXPECT_NE(running<GuankaViewController>(), nullptr);
    // The next press acts on the grid.
    headless().backKey();
    EXPECT_NE(running<MenuViewController>(), nullptr);
}

}  // namespace
