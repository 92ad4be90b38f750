#pragma once
// A headless app around the lesson: the real course, a settings store and a recording host in the
// fixture's temporary folder (download folder <temp>/sd/org.test), the game list with the writing
// course, the globals and the singletons (hub, lesson view, record store) fresh for each test.
// Screenshots go to $LIANZI_SHOT_DIR when it is set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/GameState.h"
#include "Classes/common/DateUtil.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/ObjString.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/StrokeChecker.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/FindNode.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "tests/support/HeadlessFixture.h"

namespace lessontest {

// A new app, past its first menu on a clean store, the review over.
inline std::unique_ptr<AppDelegate> freshApp() {
    auto app = std::make_unique<AppDelegate>();
    GameState& state = app->getGameState();
    state.app_check_has_finished = true;
    state.adHeight = 64;
    for (int& level : state.arrayGameOkLevel) level = -1;
    state.firstMenuInitToCome = false;
    return app;
}

// The hub and the lesson view go with the app; the record store and the download folder are the
// process's.
inline void resetSingletons() {
    ::detail::resetSharedDBZihistory();
    ::detail::resetDownloadPathAttempt();
    ::detail::setScreenObserver(nullptr);
}

class LessonTest : public lianzi::test::HeadlessTest {
protected:
    engine::Size windowSize() const override { return engine::Size(2048, 1536); }

    void SetUp() override {
        HeadlessTest::SetUp();
        app = freshApp();
        storePath = headless().dataDir() + "/UserDefault.xml";
        engine::UserDefault::setStorePath(storePath);
        auto owned = std::make_unique<engine::RecordingHost>();
        host = owned.get();
        std::filesystem::create_directories(headless().tempDir() + "/sd");
        host->setString("getDownloadPath", headless().tempDir() + "/sd");
        host->setString("getPackege", "org.test");
        host->setString("getCachePath", headless().cacheDir());
        engine::Host::setInstance(std::move(owned));
        resetSingletons();
        gameState().arrayGameName = engine::Array::create();
        gameState().arrayGameName->addObject(ObjString::create(kGameNameWriting));
        // Other screens are only noted: they are tested on their own.
        ::detail::setScreenObserver([this](AppScreen screen) {
            screens.push_back(screen);
            return true;
        });
        saver = std::make_unique<WordSaver>();
        MapLayer::sharedMapLayer()->parserGuanka();
        ASSERT_GT(MapLayer::sharedMapLayer()->getTotalLevel(), 300);
    }

    void TearDown() override {
        saver.reset();
        resetSingletons();
        app.reset();
        engine::Host::setInstance(nullptr);
        HeadlessTest::TearDown();
    }

    // A fresh process on the same store and files: a new app (the course and the game list stay
    // loaded).
    void restart() {
        const engine::RefPtr<engine::Array> course = gameState().arrayWords;
        const engine::RefPtr<engine::Array> games = gameState().arrayGameName;
        app.reset();
        app = freshApp();
        gameState().arrayWords = course;
        gameState().arrayGameName = games;
        ::detail::resetSharedDBZihistory();
        gameState().gold = engine::UserDefault::getInstance()->getIntegerForKey("key_gold");
        engine::UserDefault::setStorePath(storePath);
    }

    // Opens level `level` as the grid does: the hub scene replaces the running one.
    void open(int level) {
        headless().run(GameViewController::sceneWithLevel(level));
        headless().step();
    }
    int levelOf(const std::string& key) { return lesson()->getLevelOfKeyZi(key); }

    UIViewXuehanzi* lesson() const { return UIViewXuehanzi::sharedUIViewXuehanzi(); }
    std::unique_ptr<AppDelegate> app;
    engine::NullAudioEngine* audio() { return headless().audio(); }

    // Centre of a node's on-screen box.
    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        engine::Vec2 c(box.getMidX(), box.getMidY());
        return node->getParent() ? node->getParent()->convertToWorldSpace(c) : c;
    }
    // A press as a child makes it; "previous" and "next" wait until the new lesson takes them
    // (UIViewXuehanzi::kNavigationSettle).
    void press(UIViewXuehanzi::Button which) {
        if (which == UIViewXuehanzi::kBtnPre || which == UIViewXuehanzi::kBtnNext)
            for (int i = 0; i < 60 && !lesson()->isNavigationSettled(); ++i) headless().step();
        headless().tap(centreOf(lesson()->getButton(which)));
    }

    // Traces the current stroke through its markers' centres, a point every 8 units.
    void traceStroke() {
        const std::vector<StrokeChecker::Marker> markers = lesson()->getGuideView()->currentMarkers();
        std::vector<engine::Vec2> path;
        for (size_t i = 0; i + 1 < markers.size(); ++i) {
            const engine::Vec2 a = markers[i].centre, b = markers[i + 1].centre;
            const int n = std::max(1, int(a.distance(b) / 8));
            for (int k = 0; k < n; ++k) path.push_back(a + (b - a) * (float(k) / n));
        }
        if (!markers.empty()) path.push_back(markers.back().centre);
        if (path.size() == 1) path.push_back(path.front() + engine::Vec2(1, 0));
        headless().drag(path);
    }
    // Writes every stroke of the current character; stops at the last (the reward then starts).
    void writeCharacter() {
        PicInfo* word = lesson()->getWord();
        ASSERT_NE(word, nullptr);
        const int strokes = int(word->strokeCount());
        for (int k = 0; k < strokes; ++k) {
            ASSERT_EQ(lesson()->getGuideView()->getCurrent(), k) << "stroke " << k << " was not accepted";
            traceStroke();
        }
    }

    // Saved writings in the download folder.
    std::vector<std::string> savedPictures() {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(headless().tempDir() + "/sd/org.test", ec))
            if (entry.path().filename().string().rfind("history_", 0) == 0)
                found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    size_t recordCount() { return DBZihistory::sharedDBZihistory()->getAllItemByDate(today())->count(); }
    static std::string today() {
        DateParts now{};
        getLocalDate(&now);
        return DBZihistory::dateText(now.year, now.month, now.day);
    }

    template <typename T>
    T* findInScene() const {
        return engine::findInRunningScene<T>();
    }
    template <typename T>
    static T* findIn(engine::Node* node) {
        return engine::findNodeOfType<T>(node);
    }

    void shot(const std::string& name) {
        const char* dir = std::getenv("LIANZI_SHOT_DIR");
        if (dir && *dir) headless().screenshot(std::string(dir) + "/" + name + ".png");
    }

    std::string storePath;
    engine::RecordingHost* host = nullptr;
    std::vector<AppScreen> screens;
    // The saves of this run, as the app owns them (its end: reset()).
    std::unique_ptr<WordSaver> saver;
};

}  // namespace lessontest
