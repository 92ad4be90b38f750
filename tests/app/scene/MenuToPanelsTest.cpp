// The road from the main menu to the panels on the maker's server of local runs: "更多" shows the
// app center of the run with its banner, tabs and list, the back key closes it and a second "更多"
// shows the same panel with its lists; "设置" shows a settings panel whose version entry answers
// with the update offer. With LIANZI_SERVER set (scripts/serve's address) the road goes there; with
// LIANZI_SHOTS set the screens are saved there. The menu is the first of a new app, so its version
// check is the app's first.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/common/MakerServer.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/AppCheckVersionPrompt.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/MoreAppViewController.h"
#include "Classes/scene/SettingViewController.h"
#include "Classes/scene/UIViewCellMoreApp.h"
#include "Classes/scene/UIViewHomeItemTop.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "tests/app/scene/NavFixture.h"
#include "tests/support/LocalRuns.h"
#include "tests/support/LocalServer.h"
#include "tools/serve/ServeFolder.h"

using namespace engine;
using namespace lianzi::test;

namespace {}  // namespace

class MenuToPanelsTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        m_server = std::make_unique<LocalServer>(
            [](httplib::Server& server) { lianzi::serve::serveFolder(server, makerServerRoot()); });
        setServerUrl(makerServerOr(m_server->base()));
        gameState().tabbar_height = gameState().navibar_height;
        gameState().app_check_has_finished = true;
    }
    void TearDown() override {
        AppCheckVersion::sharedAppCheckVersion()->setDelegate(nullptr);
        NavTest::TearDown();
        m_server.reset();
        gameState().tabbar_height = 128;
    }

    bool pump(const std::function<bool()>& done, double seconds = 20) {
        return headless().pumpUntil(done, seconds);
    }
    UIViewAlert* alert(int tag) const {
        for (Node* n : runningScene()->getChildren())
            if (auto* a = dynamic_cast<UIViewAlert*>(n); a && a->getTag() == tag) return a;
        return nullptr;
    }
    void press(UIViewAlert* dialog, int index) {
        for (Node* n : dialog->getChildren())
            if (auto* b = dynamic_cast<ControlButton*>(n); b && b->getTag() == index) {
                headless().tap(centreOf(b));  // the dialog is gone after this
                return;
            }
    }
    ControlButton* menuButton(MenuViewController* menu, const std::string& title) {
        for (Ref* r : *menu->getButtons())
            if (auto* b = static_cast<ControlButton*>(r); b->getTitleLabel()->getString() == title) return b;
        return nullptr;
    }
    void shoot(const std::string& name) {
        const std::string dir = shotsFolderOr(headless().tempDir());
        EXPECT_TRUE(headless().screenshot(dir + "/" + name + ".png"));
    }

private:
    std::unique_ptr<LocalServer> m_server;
};

TEST_F(MenuToPanelsTest, MoreShowsTheAppCenterOfTheRunAndSettingsAnswersTheVersionCheck) {
    gameState().firstMenuInitToCome = true;  // the app's first menu
    show(MenuViewController::scene());
    MenuViewController* menu = running<MenuViewController>();
    ASSERT_NE(menu, nullptr);
    // The menu's own check of the run offers the update first.
    ASSERT_TRUE(pump([&] { return alert(kVersionUpdateAlertTag) != nullptr; }));
    press(alert(kVersionUpdateAlertTag), 1);
    ASSERT_EQ(alert(kVersionUpdateAlertTag), nullptr);

    headless().tap(centreOf(menuButton(menu, "更多")));
    MoreAppViewController* panel = MoreAppViewController::sharedMoreAppViewController();
    EXPECT_EQ(panel->getParent(), runningScene());
    ASSERT_TRUE(pump([&] {
        return panel->getTable()->numberOfCells() > 0 && panel->getBannerItem(0) &&
               panel->getBannerItem(0)->getPicture()->hasTexture() &&
               HttpTransport::runningWorkerCount() == 0;
    }));
    EXPECT_EQ(panel->getCategoryBar()->getSegment()->getItems()->count(), 3u);
    EXPECT_EQ(panel->getTable()->numberOfCells(), 3) << "five apps in the first category";
    headless().step(1.0f);
    shoot("menu-appcenter");

    headless().backKey();
    EXPECT_EQ(panel->getParent(), nullptr) << "the back key closes the app center";
    EXPECT_EQ(alert(MenuViewController::kQuitAlertTag), nullptr) << "and only the app center";
    headless().tap(centreOf(menuButton(menu, "更多")));
    EXPECT_EQ(MoreAppViewController::sharedMoreAppViewController(), panel) << "one panel for the run";
    EXPECT_EQ(panel->getParent(), runningScene());
    EXPECT_EQ(panel->getTable()->numberOfCells(), 3) << "its lists are kept";
    panel->close();

    headless().tap(centreOf(menuButton(menu, "设置")));
    ASSERT_NE(running<SettingViewController>(), nullptr);
    headless().backKey();
    EXPECT_EQ(running<SettingViewController>(), nullptr) << "the back key closes settings";
    EXPECT_EQ(alert(MenuViewController::kQuitAlertTag), nullptr) << "and only settings";
    headless().tap(centreOf(menuButton(menu, "设置")));
    SettingViewController* settings = running<SettingViewController>();
    ASSERT_NE(settings, nullptr);
    TableViewCell* versionRow = settings->getTable()->cellAtIndex(1);
    ASSERT_NE(versionRow, nullptr);
    headless().tap(centreOf(versionRow->getChildByTag(SettingViewController::kRowTag)));
    ASSERT_TRUE(pump([&] { return alert(kVersionUpdateAlertTag) != nullptr; }));
    EXPECT_EQ(AppCheckVersion::sharedAppCheckVersion()->getDelegate(),
              static_cast<AppCheckVersionDelegate*>(settings));
    headless().step(0.5f);
    shoot("menu-settings-version");
    press(alert(kVersionUpdateAlertTag), 1);
    settings->viewPlayTitleBarDidClickBack(settings->getTitleBar());
    EXPECT_EQ(AppCheckVersion::sharedAppCheckVersion()->getDelegate(), nullptr);
}
