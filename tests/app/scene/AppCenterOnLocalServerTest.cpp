// The app center and the settings panel on the maker's server of local runs (server/, served here
// by tools/serve's handler on an ephemeral port): a full app center with its banner, tabs and list,
// the settings panel's answer to the version check, and the failure look without a server.
// With LIANZI_SERVER set (for example to scripts/serve's http://127.0.0.1:8765) the panels use that
// server instead; with LIANZI_SHOTS set the screens are saved there as PNGs to look at.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <string>

#include "Classes/common/UIViewAlert.h"
#include "Classes/common/UIViewLoadingAnimate.h"
#include "Classes/common/UIViewSegment.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/AppCheckVersionPrompt.h"
#include "Classes/scene/SettingViewController.h"
#include "Classes/scene/UIViewAppItem.h"
#include "Classes/scene/UIViewCellMoreApp.h"
#include "Classes/scene/UIViewCellSetting.h"
#include "Classes/scene/UIViewHomeItemTop.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "tests/app/scene/AppCenterFixture.h"
#include "tests/support/LocalRuns.h"
#include "tests/support/LocalServer.h"
#include "tools/serve/ServeFolder.h"

using namespace engine;
using namespace lianzi::test;

namespace {}  // namespace

struct ShotSize {
    int width, height;
};

class PanelsOnLocalServer : public AppCenterTest, public ::testing::WithParamInterface<ShotSize> {
protected:
    Size windowSize() const override { return Size(float(GetParam().width), float(GetParam().height)); }
    void SetUp() override {
        AppCenterTest::SetUp();
        setServerUrl(makerServerOr(folder.base()));
        gameState().app_run_count = gameState().app_run_count_version = 0;
    }
    void TearDown() override {
        AppCheckVersion::sharedAppCheckVersion()->setDelegate(nullptr);
        AppCheckVersion::sharedAppCheckVersion()->setStrAppstoreAppId(nullptr);
        AppCenterTest::TearDown();
        gameState().app_run_count = gameState().app_run_count_version = 0;
    }
    void shoot(const std::string& name) {
        const std::string dir = shotsFolderOr(headless().tempDir());
        const std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
        EXPECT_TRUE(headless().screenshot(dir + "/" + name + "-" + size + ".png"));
    }

    LocalServer folder{
        [](httplib::Server& server) { lianzi::serve::serveFolder(server, makerServerRoot()); }};
};

TEST_P(PanelsOnLocalServer, AppCenterShowsBannerTabsAndListAndSettingsAnswersTheVersionCheck) {
    MoreAppViewController* panel = showPanel();
    ASSERT_GE(panel->getBannerEntries()->count(), 2u);
    ASSERT_EQ(panel->getCategoryBar()->getSegment()->getItems()->count(), 3u);
    ASSERT_GE(panel->getTable()->numberOfCells(), 1);
    ASSERT_TRUE(pumpUntil([&] { return panel->getBannerItem(0)->getPicture()->hasTexture(); }, 20));
    UIViewCellMoreApp* row = dynamic_cast<UIViewCellMoreApp*>(
        panel->getTable()->cellAtIndex(0)->getChildByTag(MoreAppViewController::kRowTag));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getItems()->count(), 2u);
    // Icons decode on a worker: shown a few frames after their answer.
    EXPECT_TRUE(
        pumpUntil([&] { return row->getItems()->at<UIViewAppItem>(0)->getIcon()->hasTexture(); }, 20));
    headless().step(1.0f);  // the card flips are over
    shoot("appcenter");
    panel->close();

    RefPtr<SettingViewController> settings = SettingViewController::create();
    settings->show();
    headless().step();
    AppCheckVersion::sharedAppCheckVersion()->setStrAppstoreAppId(serverAddress(kVersionDocumentPath));
    TableViewCell* cell = settings->getTable()->cellAtIndex(1);
    ASSERT_NE(cell, nullptr);
    headless().tap(centreOf(cell->getChildByTag(SettingViewController::kRowTag)));
    UIViewAlert* alert = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (Node* n : Director::getInstance()->getRunningScene()->getChildren())
                if ((alert = dynamic_cast<UIViewAlert*>(n))) return true;
            return false;
        },
        20));
    EXPECT_EQ(alert->getTag(), kVersionUpdateAlertTag) << "the local store page offers a newer version";
    headless().step(0.5f);
    shoot("settings-version");
    alert->close();
    settings->close();
}

TEST_P(PanelsOnLocalServer, WithoutTheServerTheAppCenterShowsItsFailureLook) {
    const std::string down = stoppedServerAddress();
    setServerUrl(down);
    MoreAppViewController* panel = MoreAppViewController::sharedMoreAppViewController();
    panel->show();
    ASSERT_TRUE(pumpUntil([&] { return panel->getLoadingView()->getFailLabel()->isVisible(); }, 30));
    settle();
    shoot("appcenter-offline");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelsOnLocalServer,
                         ::testing::Values(ShotSize{1024, 768}, ShotSize{1280, 720}),
                         [](const ::testing::TestParamInfo<ShotSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });
