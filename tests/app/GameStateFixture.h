#pragma once
// A clean start for launch tests: a new app (its game state at the defaults), a key-value store in
// a fresh folder, and a recording host whose cache folder is there too.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/GameState.h"
#include "Classes/common/TextUtil.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/scene/Director.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDir.h"

// Every field of the shared game state, for comparing before and after.
struct GlobalsSnapshot {
    int gold, navibar, tabbar, adHeight, placeLevel, okLevel, level;
    bool noAd, checkFinished;
    std::array<int, kGameCount> okLevels;
    engine::Array* gameNames;
    engine::Array* words;

    static GlobalsSnapshot take() {
        GlobalsSnapshot s{gameState().gold,
                          gameState().navibar_height,
                          gameState().tabbar_height,
                          gameState().adHeight,
                          gameState().place_level,
                          gameState().game_ok_level,
                          gameState().game_level,
                          gameState().app_is_no_ad,
                          gameState().app_check_has_finished,
                          {},
                          gameState().arrayGameName,
                          gameState().arrayWords};
        for (int i = 0; i < kGameCount; ++i) s.okLevels[i] = gameState().arrayGameOkLevel[i];
        return s;
    }
    bool operator==(const GlobalsSnapshot& o) const {
        return gold == o.gold && navibar == o.navibar && tabbar == o.tabbar && adHeight == o.adHeight &&
               placeLevel == o.placeLevel && okLevel == o.okLevel && level == o.level && noAd == o.noAd &&
               checkFinished == o.checkFinished && okLevels == o.okLevels && gameNames == o.gameNames &&
               words == o.words;
    }
};

class GameStateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_app = std::make_unique<AppDelegate>();
        storePath = dir / "UserDefault.xml";
        engine::UserDefault::setStorePath(storePath);
        auto owned = std::make_unique<engine::RecordingHost>();
        host = owned.get();
        host->setString("getAppVersion", "2.0");
        host->setString("getCachePath", dir / "cache");
        engine::Host::setInstance(std::move(owned));
    }
    void TearDown() override {
        // The launch runs the main menu, whose first showing starts the version check: its
        // transfer must end before the director whose queue it posts to goes.
        lianzi::test::pumpUntil([] { return engine::HttpTransport::runningWorkerCount() == 0; }, 10.0,
                                [] { engine::Director::getInstance()->step(1.0f / 60); });
        engine::Host::setInstance(nullptr);
        engine::Director::destroyInstance();
        m_app.reset();
        // The menu measured its fonts here without the app's resources: those heights of nothing
        // must not reach later tests of the process.
        ::detail::clearFontHeightCache();
    }

    // The store as a fresh process would find it after a restart, with a new app.
    void restart() {
        m_app.reset();
        m_app = std::make_unique<AppDelegate>();
        engine::UserDefault::setStorePath(storePath);
    }

    std::unique_ptr<AppDelegate> m_app;
    TempDir dir;
    std::string storePath;
    engine::RecordingHost* host = nullptr;
};
