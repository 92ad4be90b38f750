// The first main menu of an app.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/GameKeys.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MenuViewController.h"
#include "engine/platform/UserDefault.h"
#include "tests/app/scene/MenuFixture.h"
#include "tests/support/GateAnswer.h"
#include "tests/support/LocalServer.h"

using namespace engine;
using lianzi::test::answerGate;
using lianzi::test::GateAnswer;
using lianzi::test::LocalServer;
using lianzi::test::MenuTest;

namespace {

// The first menu of a run: state loading, one version check, and the update offer 2 s after an
// update was found. The first-run work happens once per app: the fixture's app is a new one.
TEST_F(MenuTest, FirstMenuChecksTheVersionOnceAndOffersTheUpdateTwoSecondsLater) {
    LocalServer server;
    server.put("/tarvel/qiaolumen/version.json", "{\"url\": \"" + server.url("/store/lianzi.html") + "\"}",
               200, "application/json");
    server.put(
        "/store/lianzi.html",
        "<html><ul><li>版本号</li><li>2.1</li></ul><h2>新版特性</h2><p class=\"pslide\">更好看</p></html>",
        200, "text/html");
    setServerUrl(server.base());
    gameState().firstMenuInitToCome = true;  // the app's first menu

    MenuViewController* menu = openMenu();
    ASSERT_TRUE(UserDefault::getInstance()->getBoolForKey(kKeyNotFirstPlay))
        << "the first menu of this app was shown before";
    // The state of a first start.
    EXPECT_EQ(gameState().adHeight, 64);
    EXPECT_EQ(gameState().game_ok_level, -1);
    EXPECT_EQ(gameState().game_level, -1);
    ASSERT_NE(gameState().arrayGameName, nullptr);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(kKeyRunCount), 1);
    EXPECT_EQ(AppCheckVersion::sharedAppCheckVersion()->getDelegate(), menu);

    ASSERT_TRUE(pumpUntil([&] { return menu->isScheduled("menu.showVersionUpdate"); }));
    headless().step(1.9f);
    EXPECT_TRUE(alerts(MenuViewController::kUpdateAlertTag).empty());
    headless().step(0.2f);
    std::vector<UIViewAlert*> offers = alerts(MenuViewController::kUpdateAlertTag);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0]->getTitleLabel()->getString(), "版本更新");

    // "确定" opens the store page through the host, once the parental gate is passed.
    host().clearCalls();
    headless().tap(centreOf(offers[0]->getChildByTag(0)));
    EXPECT_TRUE(host().callsTo("openurl").empty());
    answerGate(headless(), GateAnswer::Right);
    ASSERT_EQ(host().callsTo("openurl").size(), 1u);
    EXPECT_EQ(host().callsTo("openurl")[0].args, std::vector<std::string>{server.url("/store/lianzi.html")});

    // Through the course and back: no second check.
    const int hits = server.hits("/tarvel/qiaolumen/version.json");
    headless().tap(centreOf(button(menu, "字库")));
    headless().step();
    ASSERT_NE(running<GuankaViewController>(), nullptr);
    EXPECT_EQ(AppCheckVersion::sharedAppCheckVersion()->getDelegate(), nullptr);
    headless().backKey();
    headless().step();
    ASSERT_NE(running<MenuViewController>(), nullptr);
    headless().step(3.0f);
    EXPECT_EQ(server.hits("/tarvel/qiaolumen/version.json"), hits);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(kKeyRunCount), 1);
    EXPECT_TRUE(alerts(MenuViewController::kUpdateAlertTag).empty());
}

}  // namespace
