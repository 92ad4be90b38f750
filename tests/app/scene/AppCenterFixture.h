#pragma once
// The app center against a real HTTP server on 127.0.0.1: documents and pictures the test puts on
// the server, the maker's server address pointed there, a running scene to show the panel on, and
// helpers to find the panel's views on screen.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/GameState.h"
#include "Classes/common/MakerServer.h"
#include "Classes/common/PictureRequest.h"
#include "Classes/scene/MoreAppViewController.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OnlineFixture.h"

namespace lianzi::test {

// One entry of a banner or app list document; empty members are left out of the document.
struct AppEntry {
    std::string title;
    std::string urlAndroid;
    std::string pic;
    std::string icon;
    std::string url = "http://example.org/ios";
    std::string detail = "好玩的游戏";
};

inline std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// {"app": [...]} with the members each entry has.
inline std::string appDocument(const std::vector<AppEntry>& entries) {
    std::ostringstream out;
    out << "{\"app\": [";
    for (size_t i = 0; i < entries.size(); ++i) {
        const AppEntry& e = entries[i];
        out << (i ? ", " : "") << "{\"title\": " << jsonText(e.title) << ", \"appid\": \"id" << i << "\"";
        if (!e.detail.empty()) out << ", \"detail\": " << jsonText(e.detail);
        if (!e.url.empty()) out << ", \"url\": " << jsonText(e.url);
        if (!e.urlAndroid.empty()) out << ", \"url_android\": " << jsonText(e.urlAndroid);
        if (!e.pic.empty()) out << ", \"pic\": " << jsonText(e.pic);
        if (!e.icon.empty()) out << ", \"icon\": " << jsonText(e.icon);
        out << "}";
    }
    out << "]}";
    return out.str();
}

class AppCenterTest : public OnlineTest {
protected:
    static constexpr const char* kHome = "/tarvel/app_center/applist_home.json";
    static constexpr const char* kSort = "/tarvel/app_center/applist_sort.json";

    void SetUp() override {
        OnlineTest::SetUp();
        m_app = std::make_unique<AppDelegate>();  // its app center panel is the test's
        const float w = windowSize().width;
        gameState().navibar_height = int(w / 2048.0f * 128.0f);
        gameState().tabbar_height = int(w / 2048.0f * 128.0f);
        m_savedServer = serverUrl();
        setServerUrl(server.base());
        headless().run(engine::Scene::create());
    }
    void TearDown() override {
        m_app.reset();
        headless().frames(2);
        // The next test's server may give the same addresses other pictures.
        downloadedPictures().clear();
        OnlineTest::TearDown();
        setServerUrl(m_savedServer);
    }

    // A PNG of one colour.
    std::string png(int width, int height, engine::Color4B colour = engine::Color4B(200, 80, 40, 255)) {
        engine::ImageData image;
        image.width = width;
        image.height = height;
        for (int i = 0; i < width * height; ++i)
            image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, colour.a});
        const std::string path = headless().tempDir() + "/picture.png";
        EXPECT_TRUE(engine::Image::savePng(image, path));
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void putPng(const std::string& path, int width, int height) {
        server.put(path, png(width, height), 200, "image/png");
    }

    // n banner entries with pictures on the server.
    std::vector<AppEntry> bannerEntries(int n) {
        std::vector<AppEntry> entries;
        for (int i = 0; i < n; ++i) {
            const std::string pic = "/banner/" + std::to_string(i) + ".png";
            putPng(pic, 1280, 600);
            entries.push_back({"精选" + std::to_string(i), "http://example.org/banner/" + std::to_string(i),
                               server.url(pic), ""});
        }
        return entries;
    }
    // n app entries with icons on the server.
    std::vector<AppEntry> appEntries(int n, const std::string& category = "a") {
        putPng("/icon.png", 120, 120);
        std::vector<AppEntry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back({"应用" + std::to_string(i),
                               "http://example.org/" + category + "/" + std::to_string(i), "",
                               server.url("/icon.png")});
        return entries;
    }
    // The category document naming lists /list/<name>.json.
    void putCategories(const std::vector<std::string>& names) {
        std::string doc = "{\"list\": [";
        for (size_t i = 0; i < names.size(); ++i)
            doc += std::string(i ? ", " : "") + "{\"title\": " + jsonText(names[i]) +
                   ", \"url\": " + jsonText(server.url("/list/" + names[i] + ".json")) + "}";
        server.put(kSort, doc + "]}", 200, "application/json");
    }
    void putList(const std::string& name, const std::vector<AppEntry>& entries) {
        server.put("/list/" + name + ".json", appDocument(entries), 200, "application/json");
    }

    // Shows the panel and waits until nothing is in flight any more.
    MoreAppViewController* showPanel() {
        MoreAppViewController* panel = MoreAppViewController::sharedMoreAppViewController();
        panel->show();
        settle();
        return panel;
    }
    // Frames until no transfer runs and the pictures' hand-overs are done.
    void settle() {
        pumpUntilQuiet(
            [] {
                return engine::HttpTransport::runningWorkerCount() == 0 &&
                       engine::AsyncImageLoader::runningWorkerCount() == 0;
            },
            20);
        for (int i = 0; i < 20; ++i) {
            headless().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    std::vector<std::string> openedUrls() {
        std::vector<std::string> urls;
        for (const auto& call : host().callsTo("openurl")) urls.push_back(call.args.at(0));
        return urls;
    }

    LocalServer server;

private:
    std::string m_savedServer;
    std::unique_ptr<AppDelegate> m_app;
};

}  // namespace lianzi::test
