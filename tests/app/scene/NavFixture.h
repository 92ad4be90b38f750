#pragma once
// The navigation screens headless: a window of the test's size, a recording host whose cache and
// download folders are the fixture's own, a settings store in a fresh folder, the game list and the
// first characters of the real course, and fresh singletons (hub, lesson view, record store). The
// version check goes to a server address that refuses at once unless a test points it elsewhere;
// no transfer outlives the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/MakerServer.h"
#include "Classes/common/ObjString.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "engine/base/Array.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

namespace lianzi::test {

class NavTest : public ::testing::Test {
protected:
    virtual engine::Size windowSize() const { return engine::Size(1024, 768); }
    // Characters of the real course the fixture keeps (its first ones).
    virtual int courseSize() const { return 60; }

    void SetUp() override {
        m_headless = std::make_unique<Headless>(int(windowSize().width), int(windowSize().height));
        auto host = std::make_unique<engine::RecordingHost>();
        m_host = host.get();
        m_host->setString("getAppVersion", "2.0");
        m_host->setString("getCachePath", m_headless->cacheDir());
        std::filesystem::create_directories(m_headless->tempDir() + "/sd");
        m_host->setString("getDownloadPath", m_headless->tempDir() + "/sd");
        m_host->setString("getPackege", "org.test");
        engine::Host::setInstance(std::move(host));
        engine::UserDefault::setStorePath(m_headless->dataDir() + "/UserDefault.xml");
        setServerUrl("http://127.0.0.1:1");
        m_savedQuit = MenuViewController::quitApp;

        m_app = freshApp();
        gameState().navibar_height = navigationBarHeight();
        resetSingletons();
        gameState().arrayGameName = engine::Array::create();
        gameState().arrayGameName->addObject(ObjString::create(kGameNameWriting));
        useCourse(courseSize());
    }

    void TearDown() override {
        // No transfer may outlive the director whose queue it posts to.
        m_headless->pumpUntil([] { return engine::HttpTransport::runningWorkerCount() == 0; }, 10.0);
        m_headless->frames(2);
        engine::RenderTexture::waitForPendingSaves();
        MenuViewController::quitApp = m_savedQuit;
        resetSingletons();
        m_app.reset();
        m_headless.reset();
        engine::Host::setInstance(nullptr);
        setServerUrl("");
    }

    // A new app, past its first menu on a clean store, the review over.
    static std::unique_ptr<AppDelegate> freshApp() {
        auto app = std::make_unique<AppDelegate>();
        GameState& state = app->getGameState();
        state.navibar_height = 64;
        for (int& level : state.arrayGameOkLevel) level = -1;
        state.app_check_has_finished = true;
        state.firstMenuInitToCome = false;
        return app;
    }
    // The hub, the lesson view and the app center go with the app; the record store and the
    // download folder are the process's.
    static void resetSingletons() {
        ::detail::resetSharedDBZihistory();
        ::detail::resetDownloadPathAttempt();
    }

    // The first `n` characters of the real course, as the hub's level list.
    void useCourse(int n) {
        MapLayer::sharedMapLayer()->parserGuanka();
        ASSERT_NE(gameState().arrayWords, nullptr);
        ASSERT_GE(gameState().arrayWords->count(), size_t(n));
        while (gameState().arrayWords->count() > size_t(n)) gameState().arrayWords->removeLastObject();
        MapLayer::sharedMapLayer()->setTotalLevel(n);
    }
    PicInfo* word(int level) const { return gameState().arrayWords->at<PicInfo>(size_t(level)); }

    Headless& headless() { return *m_headless; }
    engine::RecordingHost& host() { return *m_host; }
    // The app's own folder, where the records and the saved writings are.
    std::string downloadDir() const { return m_headless->tempDir() + "/sd/org.test"; }

    engine::Scene* runningScene() const { return engine::Director::getInstance()->getRunningScene(); }
    // The first child of the running scene that is a T.
    template <typename T>
    T* running() const {
        engine::Scene* scene = runningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }
    // Runs `scene` and lets it settle.
    void show(engine::Scene* scene) {
        m_headless->run(scene);
        m_headless->step();
    }
    // The centre of a node's bounding box, in window coordinates.
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 mid(box.getMidX(), box.getMidY());
        return node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
    }

private:
    std::function<void()> m_savedQuit;
    std::unique_ptr<Headless> m_headless;
    std::unique_ptr<AppDelegate> m_app;  // a new one for every test: its game state is fresh
    engine::RecordingHost* m_host = nullptr;
};

}  // namespace lianzi::test
