#pragma once
// Runs the engine headless for a test: a director with an offscreen software renderer of an exact
// window size, temporary data and cache folders (removed afterwards), a captured log, and a clock
// stepped by the test in frames of 1/60 s. Input is fed as one finger (id 0). Window coordinates:
// origin bottom-left, y up, as everywhere in the engine. Audio is the recording null back end;
// HTTP is libcurl, for the local test servers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "tests/support/TempDir.h"

namespace engine {
class Director;
class Image;
class NullAudioEngine;
class Node;
class Renderer;
class Scene;
}  // namespace engine

namespace lianzi::test {

class Headless {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    Headless(int width, int height);
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    engine::Director* director() const;
    engine::Renderer* renderer() const;
    // The installed silent back end that records every sound the app asks for.
    engine::NullAudioEngine* audio() const { return m_audio; }
    engine::Size winSize() const { return engine::Size(float(m_width), float(m_height)); }
    const std::string& dataDir() const { return m_dataDir; }
    const std::string& cacheDir() const { return m_cacheDir; }
    const std::string& tempDir() const { return m_tempDir.path(); }

    // Runs the scene (the director's first) and draws one frame.
    void run(engine::Scene* scene);
    // Advances the clock by seconds, in frames of 1/60 s (at least one frame).
    void step(float seconds = kFrame);
    void frames(int count);
    // Runs frames until `done` holds or `seconds` of real time have passed (false then): workers
    // (transfers, picture decoding) need real time to answer.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0);
    // Runs frames until `idle` has held for `quietFrames` frames in a row (or `seconds` of real time
    // have passed). Transfers come in chains (a document, then what it names): between two links
    // nothing runs until a frame hands the first answer over, so one idle frame proves nothing.
    bool pumpUntilQuiet(const std::function<bool()>& idle, double seconds = 10.0, int quietFrames = 10);

    // One finger: down, a frame, up, a frame.
    void tap(const engine::Vec2& point);
    // Down on the first point, one move per frame along the rest, up on the last.
    void drag(const std::vector<engine::Vec2>& path);
    void touchDown(const engine::Vec2& point);
    void touchMove(const engine::Vec2& point);
    void touchUp(const engine::Vec2& point);
    // The Android back key (Escape on the desktop), pressed and released, then a frame.
    void backKey();

    // Depth-first search of the running scene by node name; nullptr when absent.
    engine::Node* findNode(const std::string& name) const;

    // The last drawn frame.
    bool screenshot(const std::string& path) const;
    engine::Image* capture() const;               // autoreleased
    engine::Color4B pixelAt(int x, int y) const;  // window coordinates, y up

    // Log lines since the start (or since clearLog).
    const std::vector<std::string>& logLines() const { return *m_log; }
    bool logContains(const std::string& text) const;
    void clearLog() { m_log->clear(); }

private:
    int m_width, m_height;
    TempDir m_tempDir;
    std::string m_dataDir, m_cacheDir;
    std::shared_ptr<std::vector<std::string>> m_log;
    engine::NullAudioEngine* m_audio = nullptr;
};

// GoogleTest fixture around Headless: override windowSize() for another size.
class HeadlessTest : public ::testing::Test {
protected:
    virtual engine::Size windowSize() const { return engine::Size(1024, 768); }
    void SetUp() override;
    void TearDown() override;
    Headless& headless() { return *m_headless; }

    std::unique_ptr<Headless> m_headless;
};

// Calls `frame` (when given) until `done` holds or `seconds` of real time have passed, 2 ms apart;
// false on time-out. The one wait of the tests for what other threads do.
bool pumpUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& frame);

// Tolerance check for pixels: every channel within tolerance.
::testing::AssertionResult colorNear(const engine::Color4B& actual, const engine::Color4B& expected,
                                     int tolerance);

}  // namespace lianzi::test
