/*
 * Launches the app delegate on the fixture's clean globals, store and recording host, then checks
 * what a launch and a trip to the background and back leave behind. Stored values, window size and
 * old cache files are put in place before applicationDidFinishLaunching, because the launch is
 * what reads or replaces them. A director step then lets the first scene run before results are
 * checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Classes/AppDelegate.h"
#include "tests/app/GameStateFixture.h"

using engine::Director;
using engine::Size;
using engine::UserDefault;
namespace fs = std::filesystem;

namespace {

using Launch = GameStateFixture;

std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Launch, RunsTheEightSteps) {
    fs::create_directory(dir / "cache");
    std::ofstream(dir / "cache/old.json") << "{}";
    UserDefault::getInstance()->setIntegerForKey("key_gold", 12);
    Director::getInstance()->setWinSize(Size(1536, 1024));
    // Starts away from 1/60, so the check below can pass only if the launch sets the interval.
    Director::getInstance()->setAnimationInterval(0.5);
    std::string viewTitle;

    AppDelegate app([&](const char* title) { viewTitle = title; });
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    Director::getInstance()->step(1.0f / 60);

    EXPECT_EQ(viewTitle, "My Game");
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(g_navibar_height, 96);
    EXPECT_EQ(g_tabbar_height, 96);
    EXPECT_EQ(g_gold, 12);
    EXPECT_TRUE(g_app_check_has_finished);
    EXPECT_FALSE(fs::exists(dir / "cache/old.json"));
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(Launch, BackgroundAndForegroundChangeNothingElse) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    loadFirstMenuState({});
    Director::getInstance()->step(1.0f / 60);
    const GlobalsSnapshot before = GlobalsSnapshot::take();
    const std::string storeBefore = fileContent(storePath);
    // Drops the calls made by the launch, so the final check sees only those of the round trip.
    host->clearCalls();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    Director::getInstance()->step(1.0f / 60);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    Director::getInstance()->step(1.0f / 60);

    // The two arrays are compared by address, so replacing one fails here while editing its
    // contents does not.
    EXPECT_TRUE(GlobalsSnapshot::take() == before);
    EXPECT_EQ(fileContent(storePath), storeBefore);
    EXPECT_TRUE(host->calls().empty());
}

}  // namespace
