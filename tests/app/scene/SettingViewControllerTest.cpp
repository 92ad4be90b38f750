// The settings panel against a local server: the version entry's answers (also from the cache, and
// none without the network), rows that ignore drags, and titles cut to the row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/MakerServer.h"
#include "Classes/common/ObjString.h"
#include "Classes/common/ParentalGateViewController.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/AppCheckVersionPrompt.h"
#include "Classes/scene/SettingViewController.h"
#include "Classes/scene/UIViewCellSetting.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "tests/support/GateAnswer.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OnlineFixture.h"

using namespace engine;
using namespace lianzi::test;

namespace {

// The check takes two requests: the document at this path carries nothing but the address of the
// store page, which is fetched next.
constexpr const char* kVersionPath = "/tarvel/qiaolumen/version.json";
constexpr const char* kStorePath = "/store/lianzi.html";

// A small store page with the version in the list item after its label and the release notes in
// the paragraph under their heading. `version` goes in as it is, without escaping.
std::string storePage(const std::string& version) {
    return "<html><body><ul><li>版本号</li><li>" + version +
           "</li></ul><h2>新版特性</h2><p class=\"pslide\">更快了</p></body></html>";
}

// Converts the middle of the node's own content area to window coordinates, so it holds for nodes
// nested at any depth, such as the rows inside the table.
Vec2 centreOf(Node* node) {
    const Size s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

}  // namespace

// Gives each test an open panel and a local server for the version check. The checker is shared by
// the process, so what is set on it here is taken off again in TearDown.
class SettingViewControllerTest : public OnlineTest {
protected:
    // The scene, the checker's address and the server's documents are in place before the panel is
    // created and shown.
    void SetUp() override {
        OnlineTest::SetUp();
        // The bars are 128 on a 2048-wide design; a window 1024 wide gives 64.
        gameState().navibar_height = gameState().tabbar_height = int(windowSize().width / 2048.0f * 128.0f);
        // Zeroed so that a test can compare the run counter with the number of checks it has
        // triggered itself.
        gameState().app_run_count = gameState().app_run_count_version = 0;
        // The dialogs are looked up among the running scene's children, so there has to be a
        // running scene.
        headless().run(Scene::create());
        checker()->setDelegate(nullptr);
        // Despite its name, the value set here is the full address of the version document.
        checker()->setStrAppstoreAppId(server.url(kVersionPath));
        server.put(kVersionPath, "{\"url\":\"" + server.url(kStorePath) + "\"}", 200, "application/json");
        // The store offers the same version the row shows, 2.0, so a completed check answers that
        // the app is up to date.
        server.put(kStorePath, storePage("2.0"), 200, "text/html");
        panel = SettingViewController::create();
        panel->show();
        headless().step();
    }
    void TearDown() override {
        // Some tests have closed the panel by then, so close has to bear a second call. It also
        // needs a panel to be there: a test that drops its own must create another.
        panel->close();
        panel.reset();
        checker()->setDelegate(nullptr);
        checker()->setStrAppstoreAppId(nullptr);
        OnlineTest::TearDown();
        gameState().app_run_count = gameState().app_run_count_version = 0;
        gameState().navibar_height = gameState().tabbar_height = 128;
    }

    static AppCheckVersion* checker() { return AppCheckVersion::sharedAppCheckVersion(); }
    // Null when the table has no cell at `i` or the tagged child is of another type. The rows are
    // 0 rating, 1 version, 2 stroke direction, 3 hint.
    UIViewCellSetting* row(int i) {
        TableViewCell* cell = panel->getTable()->cellAtIndex(i);
        return cell ? dynamic_cast<UIViewCellSetting*>(cell->getChildByTag(SettingViewController::kRowTag))
                    : nullptr;
    }
    // The dialogs on the running scene.
    std::vector<UIViewAlert*> alerts() {
        std::vector<UIViewAlert*> found;
        for (Node* n : Director::getInstance()->getRunningScene()->getChildren())
            if (auto* a = dynamic_cast<UIViewAlert*>(n)) found.push_back(a);
        return found;
    }
    // Buttons are matched by their tag, which is their index in the dialog. If none matches, the
    // failure is recorded but the test goes on.
    void pressButton(UIViewAlert* alert, int index) {
        for (Node* n : alert->getChildren())
            if (auto* b = dynamic_cast<ControlButton*>(n); b && b->getTag() == index) {
                headless().tap(centreOf(b));
                // Leaves the loop at once: the tap may close the dialog, and its list of children
                // must not be walked any further after that.
                return;
            }
        ADD_FAILURE() << "no button " << index;
    }
    // Waits until the check's requests (the version document, then the store page it names) are
    // over and their answers delivered.
    void settle() {
        pumpUntilQuiet([] { return HttpTransport::runningWorkerCount() == 0; }, 30);
        // The workers being gone only means that the transfers are over; the extra half second
        // gives the dialog time to appear.
        headless().step(0.5f);
    }

    LocalServer server;
    // This reference keeps the panel alive after it is closed, so that a test can still ask it
    // whether it is closed.
    RefPtr<SettingViewController> panel;
};

// The first choice goes to the server and the second is answered from what the checker kept, yet
// both must end in the same dialog.
TEST_F(SettingViewControllerTest,
       VersionEntryChosenTwiceAnswersFromTheCacheTheSecondTimeAndStillReachesThePanel) {
    UIViewCellSetting* version = row(1);
    ASSERT_NE(version, nullptr);
    ASSERT_EQ(version->getTitleLabel()->getString(), "检查版本2.0");

    headless().tap(centreOf(version));
    // Choosing the row makes the panel the checker's delegate. The cast turns the panel's pointer
    // into the one for that base, so that both sides have the same type.
    EXPECT_EQ(checker()->getDelegate(), static_cast<AppCheckVersionDelegate*>(panel.get()));
    settle();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->getTag(), kVersionLatestAlertTag);
    // The first dialog is dismissed so that the one counted after the second choice must be new.
    pressButton(alerts()[0], 0);
    ASSERT_TRUE(alerts().empty());

    // Again: answered during the tap.
    headless().touchDown(centreOf(version));
    headless().step();
    // The touch is sent in parts instead of by tap so that no frame is asked for between the
    // release and the check.
    headless().touchUp(centreOf(version));
    ASSERT_EQ(alerts().size(), 1u) << "the cached answer reaches the panel before the next frame";
    EXPECT_EQ(alerts()[0]->getTag(), kVersionLatestAlertTag);
    // Still one request for each document, so the second answer did not come from the server.
    EXPECT_EQ(server.hits(kVersionPath), 1);
    EXPECT_EQ(server.hits(kStorePath), 1);

    // The panel gone, a later check does not reach it.
    panel->close();
    EXPECT_EQ(checker()->getDelegate(), nullptr);
}

TEST_F(SettingViewControllerTest, VersionEntryWithoutTheNetworkShowsNothing) {
    const std::string downServer = stoppedServerAddress();
    checker()->setStrAppstoreAppId(downServer + kVersionPath);
    headless().tap(centreOf(row(1)));
    // A failed check shows nothing on the screen, so the log line is the only sign that it has
    // ended; without this wait, the absence of dialogs would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return logHas("RESPONSE FAILED!"); }, 30));
    settle();
    EXPECT_TRUE(alerts().empty());
}

TEST_F(SettingViewControllerTest, OnlyATouchWithoutMovesTriggersARow) {
    // Even a move of a single unit cancels the row, which is stricter than the usual tolerance for
    // a tap.
    const struct {
        std::vector<Vec2> moves;  // from the row's centre, then released at the last
        bool triggers;
    } cases[] = {
        {{}, true},
        {{Vec2(1, 0)}, false},
        {{Vec2(10, 0), Vec2(30, 2)}, false},
    };
    int checks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves.size());
        // A dialog left from the round before would be counted again. alerts() returns its own
        // vector, so closing dialogs does not disturb this loop.
        for (UIViewAlert* a : alerts()) a->close();
        headless().step();
        const Vec2 start = centreOf(row(1));
        std::vector<Vec2> path{start};
        for (const Vec2& m : c.moves) path.push_back(start + m);
        headless().drag(path);
        settle();
        // Only the first case counts, so the expected run count is 1 after each of the three
        // rounds.
        if (c.triggers) ++checks;
        EXPECT_EQ(gameState().app_run_count, checks) << "a check counts a run";
        EXPECT_EQ(alerts().size(), c.triggers ? 1u : 0u);
    }
}

TEST_F(SettingViewControllerTest, LongTitleIsCutToTheCharactersThatFitTheRow) {
    UIViewCellSetting* cell = UIViewCellSetting::createWithFrame(Rect(0, 0, 1024, 88));
    const int fontSize = cell->getFontSize();  // 60 in a window 1024 wide
    const int p = int(1024 / 2048.0f * 32);
    // The margin p is 16 on each side, which leaves 1024 - 32 = 992; at 60 per character, 16 fit
    // whole (960) and a 17th would not.
    const size_t fits = size_t((1024 - 2 * p) / fontSize);
    std::string title;
    // 40 characters need 2400, far more than the row has. Each takes three bytes in UTF-8, so the
    // cut must fall between characters and not at a byte count.
    for (int i = 0; i < 40; ++i) title += "字";
    VideoInfo* info = VideoInfo::create();
    info->setTitle(title);
    cell->updateItem(info);
    std::string expected;
    for (size_t i = 0; i < fits; ++i) expected += "字";
    EXPECT_EQ(cell->getTitleLabel()->getString(), expected);
    EXPECT_TRUE(logHas("UIViewCellSetting::labelTitle::" + expected));
}

// A phone upright: the row is narrower than a setting's title at the standard size.
TEST_F(SettingViewControllerTest, ANarrowRowShowsASettingsTitleWholeAtASmallerSize) {
    UIViewCellSetting* cell = UIViewCellSetting::createWithFrame(Rect(0, 0, 390, 88));
    const std::string title = "笔画提示：错3次后演示";
    VideoInfo* info = VideoInfo::create();
    info->setTitle(title);
    cell->updateItem(info);
    EXPECT_EQ(cell->getTitleLabel()->getString(), title);
    const float shown = cell->getTitleLabel()->getFontSize();
    // The title has 11 characters. At size 60 they would need 660, more than the row's 390; at
    // half that size, 330 would do, so shrinking is enough and nothing is cut.
    EXPECT_LT(shown, float(cell->getFontSize()));
    EXPECT_GE(shown, float(cell->getFontSize()) / 2);
    // Counts the digit as wide as a Chinese character, so the estimate errs on the wide side.
    EXPECT_LE(shown * 11, cell->getTitleLabel()->getDimensions().width);
}

TEST_F(SettingViewControllerTest, TheRatingRowOpensTheStorePageOnlyThroughTheParentalGate) {
    // Sets the store address directly, so the rating row has a page to open without a version
    // check first.
    checker()->setStrVersionUrl(ObjString::create(server.url(kStorePath)));
    for (GateAnswer answer : {GateAnswer::Right, GateAnswer::WrongThrice, GateAnswer::Close}) {
        SCOPED_TRACE(gateAnswerName(answer));
        host().clearCalls();
        headless().tap(centreOf(row(0)));
        EXPECT_TRUE(host().callsTo("openurl").empty());
        answerGate(headless(), answer);
        EXPECT_EQ(host().callsTo("openurl").size(), answer == GateAnswer::Right ? 1u : 0u);
        EXPECT_FALSE(panel->isClosed()) << "the settings stay";
    }
    // The address sits on the shared checker and TearDown above does not clear it.
    checker()->setStrVersionUrl(nullptr);
}

TEST_F(SettingViewControllerTest, TheStrokeRowsShowTheSettingsAndTheDirectionChangesOnlyThroughTheGate) {
    gameState().strict_direction = false;
    gameState().hint_misses = 3;
    // The rows were built during SetUp, before these values were set, and have to be built again
    // to show them.
    panel->getTable()->reloadData();
    headless().step();
    ASSERT_EQ(panel->numberOfCellsInTableView(panel->getTable()), 4);
    ASSERT_NE(row(2), nullptr);
    ASSERT_NE(row(3), nullptr);
    EXPECT_EQ(row(2)->getTitleLabel()->getString(), "笔画方向：不判断");
    EXPECT_EQ(row(3)->getTitleLabel()->getString(), "笔画提示：错3次后演示");

    // The cases build on each other: only a right answer flips the setting, so it goes false,
    // false, true, true, false.
    const struct {
        GateAnswer answer;
        bool strictAfter;
    } cases[] = {{GateAnswer::WrongThrice, false},
                 {GateAnswer::Close, false},
                 {GateAnswer::Right, true},
                 {GateAnswer::Close, true},
                 {GateAnswer::Right, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(gateAnswerName(c.answer));
        headless().tap(centreOf(row(2)));
        answerGate(headless(), c.answer);
        EXPECT_EQ(gameState().strict_direction, c.strictAfter);
        // The change must reach the store as well as the running game, or it would be lost at the
        // next start.
        EXPECT_EQ(UserDefault::getInstance()->getBoolForKey("key_strict_direction"), c.strictAfter);
        EXPECT_EQ(row(2)->getTitleLabel()->getString(),
                  c.strictAfter ? "笔画方向：要判断" : "笔画方向：不判断");
    }

    // The back key closes the gate, not the settings under it.
    headless().tap(centreOf(row(2)));
    ASSERT_NE(ParentalGateViewController::current(), nullptr);
    headless().backKey();
    EXPECT_EQ(ParentalGateViewController::current(), nullptr);
    EXPECT_FALSE(panel->isClosed());
    EXPECT_FALSE(gameState().strict_direction);

    // The hint row steps by a tap, no gate: 5, off, 2, 3.
    const std::pair<int, const char*> steps[] = {{5, "笔画提示：错5次后演示"},
                                                 {0, "笔画提示：关"},
                                                 {2, "笔画提示：错2次后演示"},
                                                 {3, "笔画提示：错3次后演示"}};
    for (const auto& [misses, title] : steps) {
        SCOPED_TRACE(misses);
        headless().tap(centreOf(row(3)));
        EXPECT_EQ(ParentalGateViewController::current(), nullptr);
        EXPECT_EQ(gameState().hint_misses, misses);
        // The default of -1 tells a missing key from a stored 0, which stands for the hint being
        // off.
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("key_hint_misses", -1), misses);
        EXPECT_EQ(row(3)->getTitleLabel()->getString(), title);
    }
}

// The gate outlives the panel that asked for it, so its answer has to change the setting without
// relying on that panel.
TEST_F(SettingViewControllerTest, AGateAnsweredAfterThePanelClosedStillChangesTheSetting) {
    gameState().strict_direction = false;
    headless().tap(centreOf(row(2)));
    ASSERT_NE(ParentalGateViewController::current(), nullptr);
    panel->close();
    panel.reset();
    headless().step();
    answerGate(headless(), GateAnswer::Right);
    EXPECT_TRUE(gameState().strict_direction);
    // A new panel shows the changed setting in its row, and gives TearDown a panel to close.
    panel = SettingViewController::create();
    panel->show();
    headless().step();
    EXPECT_EQ(row(2)->getTitleLabel()->getString(), "笔画方向：要判断");
    // Put back by hand, since TearDown above does not touch this setting.
    gameState().strict_direction = false;
}
