/*
 * Sets up the engine's process-wide singletons for one test and takes them down again, so two
 * Headless objects alive at once would replace each other's log sink, audio and renderer. Input
 * goes straight to the director's event dispatcher, and time moves only when frames() steps the
 * director, which every gesture, scene change and wait here ends up calling. Pixels are read back
 * through the renderer, and log lines through a vector shared with the sink. HeadlessTest builds a
 * new instance for each test.
 */
#include "tests/support/HeadlessFixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/platform/http/curl/CurlHttpTransport.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace lianzi::test {

Headless::Headless(int width, int height)
    : m_width(width), m_height(height), m_log(std::make_shared<std::vector<std::string>>()) {
    m_dataDir = m_tempDir / "data";
    m_cacheDir = m_tempDir / "cache";
    std::filesystem::create_directories(m_dataDir);
    std::filesystem::create_directories(m_cacheDir);

    // The sink holds its own share of the vector, so lines can still be written for as long as the
    // sink is installed.
    auto lines = m_log;
    setLogSink([lines](const std::string& line) {
        lines->push_back(line);
        std::cerr << line << (line.empty() || line.back() != '\n' ? "\n" : "");
    });

    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    FileUtils::getInstance()->setWritablePath(m_dataDir);

    auto audio = std::make_unique<NullAudioEngine>();
    // The raw pointer is taken before the move empties audio; it is good only while this back end
    // stays installed.
    m_audio = audio.get();
    AudioEngine::install(std::move(audio));
    // The networked parts are tested against a real local server.
    HttpTransport::install(CurlHttpTransport::backend());

    Director* d = Director::getInstance();
    d->setRenderer(createRenderer(RendererKind::Offscreen, width, height));
    d->setAnimationInterval(1.0 / 60.0);
}

Headless::~Headless() {
    RenderTexture::waitForPendingSaves();
    Director::destroyInstance();
    TextureCache::destroyInstance();
    // Cleared after the director and the texture cache are gone, so that objects autoreleased
    // during their teardown are let go too. The log sink stays until the end to catch what these
    // steps report.
    AutoreleasePool::getInstance().clear();
    AudioEngine::install(nullptr);
    setLogSink(nullptr);
}

Director* Headless::director() const {
    return Director::getInstance();
}
Renderer* Headless::renderer() const {
    return Director::getInstance()->getRenderer();
}

void Headless::run(Scene* scene) {
    Director* d = director();
    if (d->getRunningScene())
        d->replaceScene(scene);
    else
        d->runWithScene(scene);
    step();
}

void Headless::step(float seconds) {
    // Rounds to the nearest frame, since a float quotient can fall just short of a whole number:
    // 0.1 s gives about 6, plus 0.5, cut to 6. A step of 0 gives 0 and is raised to 1.
    int count = int(seconds / kFrame + 0.5f);
    frames(count < 1 ? 1 : count);
}

void Headless::frames(int count) {
    for (int i = 0; i < count; ++i) director()->step(kFrame);
}

bool Headless::pumpUntil(const std::function<bool()>& done, double seconds) {
    // The qualified name is needed because the member hides the free function of the same name.
    return test::pumpUntil(done, seconds, [this] { step(); });
}

bool Headless::pumpUntilQuiet(const std::function<bool()>& idle, double seconds, int quietFrames) {
    int quiet = 0;
    return pumpUntil(
        [&] {
            // One busy check sets the count back to 0. The first check comes before any frame, so
            // with quietFrames = 10 an idle engine returns true after 9 frames.
            quiet = idle() ? quiet + 1 : 0;
            return quiet >= quietFrames;
        },
        seconds);
}

bool pumpUntil(const std::function<bool()>& done, double seconds, const std::function<void()>& frame) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds succeeds even with
    // seconds = 0, and one met by the last frame still counts after the deadline. A long frame is
    // not interrupted.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (frame) frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void Headless::touchDown(const Vec2& p) {
    director()->getEventDispatcher()->dispatchTouchBegan(0, p);
}
void Headless::touchMove(const Vec2& p) {
    director()->getEventDispatcher()->dispatchTouchMoved(0, p);
}
void Headless::touchUp(const Vec2& p) {
    director()->getEventDispatcher()->dispatchTouchEnded(0, p);
}

void Headless::tap(const Vec2& p) {
    touchDown(p);
    // The frame in between lets the scene run once with the finger down, before it is lifted.
    step();
    touchUp(p);
    step();
}

void Headless::drag(const std::vector<Vec2>& path) {
    if (path.empty()) return;
    touchDown(path.front());
    step();
    // A path of three points takes four frames: one after the down, one after each of two moves,
    // one after the up. A single point acts as a tap.
    for (size_t i = 1; i < path.size(); ++i) {
        touchMove(path[i]);
        step();
    }
    touchUp(path.back());
    step();
}

void Headless::backKey() {
    // Held for a few frames, as a person presses a key.
    director()->getEventDispatcher()->dispatchKeyPressed(KeyCode::Back);
    frames(3);
    director()->getEventDispatcher()->dispatchKeyReleased(KeyCode::Back);
    step();
}

Node* Headless::findNode(const std::string& name) const {
    Scene* scene = director()->getRunningScene();
    if (!scene) return nullptr;
    // The scene itself can match too, ahead of its descendants.
    if (scene->getName() == name) return scene;
    return scene->findDescendantByName(name);
}

Image* Headless::capture() const {
    return renderer() ? renderer()->readPixels(Rect(0, 0, float(m_width), float(m_height))) : nullptr;
}

bool Headless::screenshot(const std::string& path) const {
    Image* image = capture();
    return image && image->saveToFile(path);
}

Color4B Headless::pixelAt(int x, int y) const {
    // Turns the row over for readPixels: in a window 768 high, y = 0 becomes 767 and y = 767
    // becomes 0. Without an image the result is transparent black, which a test cannot tell from a
    // pixel of that colour.
    Image* image =
        renderer() ? renderer()->readPixels(Rect(float(x), float(m_height - 1 - y), 1, 1)) : nullptr;
    return image ? image->getPixel(0, 0) : Color4B(0, 0, 0, 0);
}

bool Headless::logContains(const std::string& text) const {
    // Each entry is searched by itself, so text that runs across two entries is not found.
    for (const std::string& line : *m_log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void HeadlessTest::SetUp() {
    // Asked here and not in a constructor, where a derived fixture's override would not be called
    // yet.
    const Size size = windowSize();
    m_headless = std::make_unique<Headless>(int(size.width), int(size.height));
}

void HeadlessTest::TearDown() {
    // Ends the engine while the members of a derived fixture still exist, as those are destroyed
    // only after TearDown.
    m_headless.reset();
}

::testing::AssertionResult colorNear(const Color4B& a, const Color4B& e, int tolerance) {
    // The differences are signed, so both directions count: 250 against 253 gives -3, which fails
    // at tolerance 2 and passes at 3.
    const int d[4] = {a.r - e.r, a.g - e.g, a.b - e.b, a.a - e.a};
    for (int v : d)
        if (v > tolerance || v < -tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a)
                   << ") want (" << int(e.r) << "," << int(e.g) << "," << int(e.b) << "," << int(e.a)
                   << ") within " << tolerance;
    return ::testing::AssertionSuccess();
}

}  // namespace lianzi::test
