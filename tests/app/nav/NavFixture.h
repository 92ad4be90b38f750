#pragma once
// The navigation screens headless: a window of the test's size, a recording host whose cache and
// download folders are the fixture's own, a settings store in a fresh folder, the course as a list
// of characters with real thumbnails, and the game hub replaced by a recorder (levels it was asked
// to open). The version check goes to a server address that refuses at once unless a test points
// it elsewhere; no transfer outlives the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/MakerServer.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MenuViewController.h"
#include "engine/base/Array.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

namespace lianzi::test {

class NavTest : public ::testing::Test {
protected:
    virtual engine::Size windowSize() const { return engine::Size(1024, 768); }
    // Characters in the course the fixture builds.
    virtual int courseSize() const { return 60; }

    void SetUp() override {
        m_headless = std::make_unique<Headless>(int(windowSize().width), int(windowSize().height));
        auto host = std::make_unique<engine::RecordingHost>();
        m_host = host.get();
        m_host->setString("getAppVersion", "2.0");
        m_host->setString("getCachePath", m_headless->cacheDir());
        m_host->setString("getDownloadPath", m_headless->dataDir());
        m_host->setString("getPackege", "org.lianzi.test");
        engine::Host::setInstance(std::move(host));
        engine::UserDefault::setStorePath(m_headless->dataDir() + "/UserDefault.xml");
        setServerUrl("http://127.0.0.1:1");

        resetGlobals();
        g_navibar_height = int(windowSize().width / 2048.0 * 128);
        buildCourse(courseSize());
        m_savedHub = {GameHubSeam::parserGuanka, GameHubSeam::getTotalLevel, GameHubSeam::sceneWithLevel};
        m_savedQuit = MenuViewController::quitApp;
        GameHubSeam::parserGuanka = [this] { ++parserCalls; };
        GameHubSeam::getTotalLevel = [this] { return totalLevel; };
        GameHubSeam::sceneWithLevel = [this](int level) {
            openedLevels.push_back(level);
            engine::Scene* scene = engine::Scene::create();
            scene->setName("hub_" + std::to_string(level));
            return scene;
        };
    }

    void TearDown() override {
        // No transfer may outlive the director whose queue it posts to.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (engine::HttpTransport::runningWorkerCount() > 0 && std::chrono::steady_clock::now() < end) {
            m_headless->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_headless->frames(2);
        GameHubSeam::parserGuanka = m_savedHub.parser;
        GameHubSeam::getTotalLevel = m_savedHub.total;
        GameHubSeam::sceneWithLevel = m_savedHub.scene;
        MenuViewController::quitApp = m_savedQuit;
        m_headless.reset();
        engine::Host::setInstance(nullptr);
        setServerUrl("");
        if (g_arrayWords) g_arrayWords->release();
        g_arrayWords = nullptr;
        resetGlobals();
    }

    static void resetGlobals() {
        g_adHeight = 0;
        g_navibar_height = 64;
        g_place_level = 0;
        for (int& level : g_arrayGameOkLevel) level = -1;
        g_game_ok_level = -1;
        g_game_level = 0;
        g_app_check_has_finished = true;
    }

    // `n` characters whose thumbnails are the course's real ones, in a stable order.
    void buildCourse(int n) {
        if (g_arrayWords) g_arrayWords->release();
        g_arrayWords = engine::Array::create();
        g_arrayWords->retain();
        std::vector<std::string> thumbs;
        const std::string dir = std::string(LIANZI_RESOURCES_DIR) + "/data/qiaolumen/letter_thumb";
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            thumbs.push_back("data/qiaolumen/letter_thumb/" + entry.path().filename().string());
        std::sort(thumbs.begin(), thumbs.end());
        for (int i = 0; i < n && !thumbs.empty(); ++i) {
            PicInfo* word = PicInfo::create();
            word->thumb = thumbs[size_t(i) % thumbs.size()];
            word->keyZi = "key" + std::to_string(i) + "_cn";
            word->title = "title" + std::to_string(i);
            g_arrayWords->addObject(word);
        }
        totalLevel = n;
    }

    Headless& headless() { return *m_headless; }
    engine::RecordingHost& host() { return *m_host; }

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

    int totalLevel = 0;
    int parserCalls = 0;
    std::vector<int> openedLevels;

private:
    struct SavedHub {
        std::function<void()> parser;
        std::function<int()> total;
        std::function<engine::Scene*(int)> scene;
    } m_savedHub;
    std::function<void()> m_savedQuit;
    std::unique_ptr<Headless> m_headless;
    engine::RecordingHost* m_host = nullptr;
};

}  // namespace lianzi::test
