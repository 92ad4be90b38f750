/*
 * Starts the app as a launch would, steps a few frames by hand and checks what is left in the game
 * state, the settings store, the cache folder and the stage. Each test makes its own AppDelegate
 * after the fixture has made one, so the local app is the last made and gameState() answers for it
 * while it lives. The fixture supplies the fresh store and the recording host before the test body
 * runs, so anything a launch should find must be put there before applicationDidFinishLaunching()
 * is called.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Classes/AppDelegate.h"
#include "Classes/common/HostBridge.h"
#include "Classes/model/DBUtil.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/RecordsWorker.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "engine/scene/Scene.h"
#include "tests/app/GameStateFixture.h"

using engine::Director;
using engine::Size;
using engine::UserDefault;
namespace fs = std::filesystem;

namespace {

using Launch = GameStateFixture;

// Binary mode keeps the bytes as they are, so two readings of the settings file can be compared
// exactly. A file that cannot be opened gives an empty string, not an error.
std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Launch, RunsTheEightSteps) {
    fs::create_directory(dir / "cache");
    // The recording host names dir/cache as the cache folder, so this file lies where the launch
    // clears up.
    std::ofstream(dir / "cache/old.json") << "{}";
    UserDefault::getInstance()->setIntegerForKey("key_gold", 12);
    // The bars are a sixteenth of the width: 1536 / 16 = 96, the number expected for both below.
    Director::getInstance()->setWinSize(Size(1536, 1024));
    // An interval other than 1/60 shows that the launch itself sets the frame rate.
    Director::getInstance()->setAnimationInterval(0.5);
    std::string viewTitle;

    // The callback writes to viewTitle by reference, so the string is declared first and outlives
    // the app.
    AppDelegate app([&](const char* title) { viewTitle = title; });
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    Director::getInstance()->step(1.0f / 60);

    EXPECT_EQ(viewTitle, "My Game");
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(gameState().navibar_height, 96);
    EXPECT_EQ(gameState().tabbar_height, 96);
    EXPECT_EQ(gameState().gold, 12);
    EXPECT_TRUE(gameState().app_check_has_finished);
    EXPECT_FALSE(fs::exists(dir / "cache/old.json"));
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
}

// Another program holds the records file far longer than a frame at start: the launch and the
// first frames do not wait for it; the file is opened (and checked) on the records worker.
TEST_F(Launch, ARecordsFileHeldByAnotherProgramDoesNotHoldUpTheStart) {
    fs::create_directories(dir / "sd");
    // These answers are given before the records path is worked out, so that the file lands in
    // this test's own folder.
    host->setString("getDownloadPath", dir / "sd");
    host->setString("getPackege", "org.test");
    ::detail::resetDownloadPathAttempt();
    ::detail::resetSharedDBZihistory();
    const std::string records = DBUtil::pathForName(DBZihistory::kTableName);
    // SQLite locks hold between connections, not just between processes, so a second connection
    // here can play the other program.
    DBUtil other;
    other.openDBWithPath(records);
    ASSERT_TRUE(other.executeOn("create table t (v)", {}, "create: %d %s\n"));
    // The exclusive transaction stays open through the launch and the frames, and ends only at the
    // commit further down.
    ASSERT_TRUE(other.executeOn("begin exclusive", {}, "lock: %d %s\n"));
    // The timeout is a static setting of DBUtil, so the old value is kept and put back for later
    // tests.
    const int wait = DBUtil::busyTimeoutMs();
    DBUtil::setBusyTimeoutMs(20000);

    const auto start = std::chrono::steady_clock::now();
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    for (int i = 0; i < 3; ++i) Director::getInstance()->step(1.0f / 60);
    // Had the start waited for the lock, it would have taken 20 s at least.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // The lock has to go before the wait for the worker, which could otherwise sit out the 20 s
    // timeout.
    other.comitTransaction(0);
    other.closeDB();
    RecordsWorker::waitUntilIdle();
    DBUtil::setBusyTimeoutMs(wait);
    EXPECT_TRUE(DBZihistory::sharedDBZihistory()->getAllDate()->empty());
    DBUtil check;
    // A fresh connection looks for the table in the file itself, apart from anything the shared
    // object holds.
    check.openDBWithPath(records);
    EXPECT_TRUE(check.isExistTableByName(DBZihistory::kTableName));
    check.closeDB();
    ::detail::resetSharedDBZihistory();
}

TEST_F(Launch, BackgroundAndForegroundChangeNothingElse) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    // A first menu load writes to the store, so it is done before the snapshots; the host's calls
    // are cleared for the same reason.
    loadFirstMenuState({});
    Director::getInstance()->step(1.0f / 60);
    const GlobalsSnapshot before = GlobalsSnapshot::take();
    const std::string storeBefore = fileContent(storePath);
    host->clearCalls();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    // A frame stepped while animation is stopped must leave state, store and host alone too.
    Director::getInstance()->step(1.0f / 60);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    Director::getInstance()->step(1.0f / 60);

    EXPECT_TRUE(GlobalsSnapshot::take() == before);
    EXPECT_EQ(fileContent(storePath), storeBefore);
    EXPECT_TRUE(host->calls().empty());
}

// The hub (with its lesson view) is the running app's: a new app brings its own, and an app that
// ends takes its hub off the stage, so nothing of one app is shown or reused by the next.
TEST_F(Launch, EachAppKeepsItsOwnHubAndLessonViewAndTakesThemAlongAtItsEnd) {
    Director::getInstance()->setWinSize(Size(1024, 768));
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    // These references outlive both apps, so the parents of the hub and the lesson view can still
    // be checked after their app has ended.
    engine::RefPtr<MapLayer> firstHub;
    engine::RefPtr<UIViewXuehanzi> firstLesson;
    {
        AppDelegate first;
        firstHub = MapLayer::sharedMapLayer();
        firstLesson = UIViewXuehanzi::sharedUIViewXuehanzi();
        EXPECT_EQ(firstHub.get(), first.getHub());
        EXPECT_EQ(firstLesson.get(), firstHub->getLessonView());
        EXPECT_EQ(MapLayer::sharedMapLayer(), firstHub.get()) << "kept for the app's run";
        scene->addChild(firstHub);
        firstHub->addChild(firstLesson);
        {
            // From here the shared accessors answer for the second app; when it ends they answer
            // for the first again.
            AppDelegate second;
            EXPECT_NE(MapLayer::sharedMapLayer(), firstHub.get());
            EXPECT_NE(UIViewXuehanzi::sharedUIViewXuehanzi(), firstLesson.get());
        }
        EXPECT_EQ(MapLayer::sharedMapLayer(), firstHub.get());
        EXPECT_EQ(firstHub->getParent(), scene.get()) << "another app's end leaves this one's hub";
    }
    EXPECT_EQ(firstHub->getParent(), nullptr);
    EXPECT_EQ(firstLesson->getParent(), firstHub.get()) << "the lesson view goes with its hub";
    EXPECT_TRUE(scene->getChildren().empty());
}

}  // namespace
