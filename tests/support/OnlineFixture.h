#pragma once
// Headless engine plus what the online pieces reach: a recording host whose cache folder is the
// fixture's own, a settings store in a fresh folder, a log captured from every thread, and the
// headless frame pump that waits (in real time, bounded) for answers from the network.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/render/AsyncImageLoader.h"
#include "tests/support/HeadlessFixture.h"

namespace lianzi::test {

class OnlineTest : public ::testing::Test {
protected:
    virtual engine::Size windowSize() const { return engine::Size(1024, 768); }

    void SetUp() override {
        m_headless = std::make_unique<Headless>(int(windowSize().width), int(windowSize().height));
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(line);
        });
        auto host = std::make_unique<engine::RecordingHost>();
        m_host = host.get();
        m_host->setString("getAppVersion", "2.0");
        m_host->setString("getCachePath", m_headless->cacheDir());
        engine::Host::setInstance(std::move(host));
        engine::UserDefault::setStorePath(m_headless->dataDir() + "/UserDefault.xml");
    }
    void TearDown() override {
        // No transfer or picture decode (icons decode on a worker) may outlive the director whose
        // queue it posts to.
        pumpUntil(
            [] {
                return engine::HttpTransport::runningWorkerCount() == 0 &&
                       engine::AsyncImageLoader::runningWorkerCount() == 0;
            },
            10.0);
        m_headless->frames(2);
        engine::Host::setInstance(nullptr);
        m_headless.reset();
    }

    Headless& headless() { return *m_headless; }
    engine::RecordingHost& host() { return *m_host; }
    const std::string& cacheDir() const { return m_headless->cacheDir(); }

    bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
        return m_headless->pumpUntil(done, seconds);
    }
    bool pumpUntilQuiet(const std::function<bool()>& idle, double seconds = 10.0, int quietFrames = 10) {
        return m_headless->pumpUntilQuiet(idle, seconds, quietFrames);
    }
    // Waits without running frames, so nothing is delivered meanwhile.
    static bool waitWithoutFrames(const std::function<bool()>& done, double seconds = 10.0) {
        return lianzi::test::pumpUntil(done, seconds, nullptr);
    }

    int logCount(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        int n = 0;
        for (const auto& l : m_log) n += l == line;
        return n;
    }
    bool logHas(const std::string& part) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        for (const auto& l : m_log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // The longest line logged so far, and all lines' bytes together.
    size_t longestLogLine() {
        std::lock_guard<std::mutex> lock(m_logMutex);
        size_t n = 0;
        for (const auto& l : m_log) n = std::max(n, l.size());
        return n;
    }
    size_t loggedBytes() {
        std::lock_guard<std::mutex> lock(m_logMutex);
        size_t n = 0;
        for (const auto& l : m_log) n += l.size();
        return n;
    }
    void clearLog() {
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_log.clear();
    }

private:
    std::unique_ptr<Headless> m_headless;
    engine::RecordingHost* m_host = nullptr;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

}  // namespace lianzi::test
