// The desktop host over SDL2. It cannot: lay the app out again for a new window shape (the canvas
// is chosen once, at start; a resized window shows it scaled), or deliver more than one finger (the
// mouse is finger 0).
#include "desktop/DesktopApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "Classes/AppDelegate.h"
#include "Classes/AppLaunch.h"
#include "Classes/common/MakerServer.h"
#include "Classes/model/DBUtil.h"
#include "Classes/scene/game/GuankaParser.h"
#include "Classes/scene/game/TraceChecker.h"
#include "desktop/FirstScene.h"
#include "desktop/MouseWheel.h"
#include "desktop/QuitSignals.h"
#include "desktop/Tour.h"
#include "desktop/WindowSize.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/sdl/SdlEventPump.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistReader.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/platform/http/curl/CurlHttpTransport.h"
#include "engine/platform/plist/LibplistReader.h"
#include "engine/platform/sdl/SdlSession.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/render/sdl/SdlBackends.h"
#include "engine/scene/CanvasFit.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"

#ifndef LIANZI_RESOURCES_DIR
#define LIANZI_RESOURCES_DIR "Resources"
#endif

using namespace engine;

namespace lianzi::desktop {

namespace {

DesktopApp* s_current = nullptr;

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string homeDir() {
    return envOr("HOME", "/tmp");
}

}  // namespace

DesktopApp::DesktopApp(Options options) : m_options(std::move(options)) {}

DesktopApp::~DesktopApp() {
    if (s_current == this) s_current = nullptr;
}

DesktopApp* DesktopApp::current() {
    return s_current;
}

bool DesktopApp::setUp() {
    // The desktop draws, types and decodes pictures with SDL and reads property lists with
    // libplist; the renderer's kind, the audio and the network back ends are chosen below.
    installRenderBackends(sdlRenderBackends());
    PlistReader::install(makeLibplistReader());
    m_resourcesDir = envOr("LIANZI_RESOURCES", LIANZI_RESOURCES_DIR);
    // The error_code forms throughout: a name too long for the file system must give a message,
    // not an exception.
    std::error_code resourcesError;
    if (!std::filesystem::is_directory(m_resourcesDir, resourcesError))
        log("lianzi: resources folder %s is missing; pictures and sounds will be absent",
            m_resourcesDir.c_str());
    m_dataDir =
        !m_options.dataDir.empty() ? m_options.dataDir : envOr("XDG_DATA_HOME", homeDir() + "/.local/share");
    // The cache is a folder of the app's own inside the cache root (emptied at every start), so
    // --cache-dir ~/.cache never touches anything else there.
    m_cacheDir =
        (!m_options.cacheDir.empty() ? m_options.cacheDir : envOr("XDG_CACHE_HOME", homeDir() + "/.cache")) +
        "/" + kAppPackageName;
    // One copy at a time on a data folder; the tool runs (--check-traces) store nothing.
    if (m_options.traces.empty() &&
        m_lock.acquire(m_dataDir + "/" + kAppPackageName) == InstanceLock::Result::HeldElsewhere) {
        std::fprintf(stderr, "lianzi: already running on %s/%s; this copy exits\n", m_dataDir.c_str(),
                     kAppPackageName);
        m_alreadyRunning = true;
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_dataDir, ec);
    std::filesystem::create_directories(m_cacheDir, ec);

    DBUtil::setVerbose(m_options.verbose);

    // The maker's server: the build setting unless --server names another.
    if (!m_options.server.empty()) setServerUrl(m_options.server);
    log("lianzi: maker's server %s", serverUrl().c_str());

    // A course folder holds its own stroke-data list, pictures, sounds and font; every other file
    // still comes from Resources/.
    std::vector<std::string> searchPaths{m_resourcesDir};
    if (!m_options.courseDir.empty()) {
        const std::string list = m_options.courseDir + "/data/qiaolumen/LetterStructure~ipad.plist";
        if (std::filesystem::is_regular_file(list)) {
            searchPaths.insert(searchPaths.begin(), m_options.courseDir);
            log("lianzi: course from %s", m_options.courseDir.c_str());
        } else {
            log("lianzi: %s holds no course (no stroke-data list); using the one in %s",
                m_options.courseDir.c_str(), m_resourcesDir.c_str());
        }
    }
    FileUtils::getInstance()->setSearchPaths(searchPaths);
    FileUtils::getInstance()->setWritablePath(m_dataDir);

    // The kind of renderer is chosen here (engine/render/RenderBackends makes it), the audio back
    // end below. The offscreen renderer only when asked for, so a desktop run never ends up drawing
    // nowhere by accident.
    std::unique_ptr<Renderer> renderer;
    if (m_options.headless) {
        // The offscreen surface is the canvas; the window it stands for exists only in pictures.
        const Size window(float(m_options.width), float(m_options.height));
        const Size canvas = CanvasFit::canvasFor(window);
        renderer = createRenderer(RendererKind::Offscreen, int(canvas.width), int(canvas.height));
        if (renderer) renderer->setWindowSize(window);
        // Events only (no video): tests feed the host window and mouse events.
        m_eventsStarted = SdlSession::startEvents();
    } else {
        std::string error;
        if (!SdlSession::startVideo(&error)) {
            log("lianzi: cannot start SDL video (%s); no display? Try --headless", error.c_str());
            return false;
        }
        m_videoStarted = true;
        if (!m_options.sizeGiven) {
            const Size usable = SdlSession::usableDisplaySize();
            const Size size = defaultWindowSize(int(usable.width), int(usable.height));
            m_options.width = int(size.width);
            m_options.height = int(size.height);
        }
        renderer = createRenderer(RendererKind::Window, m_options.width, m_options.height, "练字 lianzi");
    }
    if (!renderer) {
        log("lianzi: no renderer; %s", m_options.headless ? "giving up" : "no display? Try --headless");
        return false;
    }
    log("lianzi: renderer %s, canvas %dx%d in a window of %dx%d", renderer->name(),
        int(renderer->getOutputSize().width), int(renderer->getOutputSize().height),
        int(renderer->getWindowSize().width), int(renderer->getWindowSize().height));
    AudioEngine::install(createAudioEngine(m_options.headless));
    log("lianzi: audio %s", AudioEngine::getInstance()->getName().c_str());
    // libcurl is the desktop's one network back end, headless runs included (the tests and the tour
    // talk to a local server); the null one is for runs that must never reach a network (fuzzing).
    HttpTransport::install(CurlHttpTransport::backend());
    log("lianzi: http %s", HttpTransport::installedName());
    log("lianzi: resources %s, data %s, cache %s", m_resourcesDir.c_str(), m_dataDir.c_str(),
        m_cacheDir.c_str());

    Director* director = Director::getInstance();
    director->setRenderer(std::move(renderer));
    director->setAnimationInterval(1.0 / 60.0);
    if (!onEnterBackground)
        onEnterBackground = [] {
            Director::getInstance()->stopAnimation();
            AudioEngine::getInstance()->pauseAll();
        };
    if (!onEnterForeground)
        onEnterForeground = [] {
            AudioEngine::getInstance()->resumeAll();
            Director::getInstance()->startAnimation();
        };
    return true;
}

bool DesktopApp::begin() {
    s_current = this;
    if (!setUp()) {
        s_current = nullptr;
        if (m_eventsStarted) SdlSession::stopEvents();
        if (m_videoStarted) SdlSession::stopAll();
        m_eventsStarted = m_videoStarted = false;
        return false;
    }
    return true;
}

bool DesktopApp::start() {
    if (!begin()) return false;
    runFirstScene(*this);
    return true;
}

void DesktopApp::pumpEvents() {
    bool quit = false;
    handleEvents(quit);
    if (quit) Director::getInstance()->end();
}

void DesktopApp::stop() {
    end();
}

int DesktopApp::run() {
    // A second copy on the same data folder leaves quietly: not an error for a window, which the
    // user sees in the first copy; a headless job (a tour, a screenshot) has not done its work.
    if (!begin()) return m_alreadyRunning && !m_options.headless ? 0 : 1;
    int status = 0;
    if (!m_options.traces.empty()) {
        // A tool run: the lesson's writing set-up judges the traces on the course of an app of its
        // own; no app screens.
        AppDelegate app;
        GuankaParser parser;
        status = TraceChecker::run(m_options.traces, parser, std::cout, m_options.pathFactor,
                                   m_options.strictDirection);
    } else {
        runFirstScene(*this);
        // SIGTERM and SIGINT end the run as closing the window does.
        static int quitTarget;
        Director::getInstance()->getScheduler()->schedule(
            [](float) {
                if (quitRequested()) Director::getInstance()->end();
            },
            &quitTarget, 0.0f, false, "DesktopApp.quitSignal");
        status = !m_options.tour.empty() ? runTour(*this)
                 : m_options.headless    ? loopHeadless()
                                         : loopWindow();
    }
    end();
    return status;
}

void DesktopApp::end() {
    if (s_current != this) return;
    // However the run ended (window, quit dialog, signal, tour), the writings under way are kept.
    if (onTerminate) onTerminate();
    RenderTexture::waitForPendingSaves();
    // A version check or a list may still be on its way: nothing may reach the scheduler that is
    // about to go.
    HttpTransport::abandonAll();
    // Picture decodes (icons, thumbnails) post to that scheduler too; each is bounded by the pixel
    // budget, so they end soon.
    const auto decodesEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (AsyncImageLoader::runningWorkerCount() > 0 && std::chrono::steady_clock::now() < decodesEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Director::destroyInstance();
    TextureCache::destroyInstance();
    AudioEngine::install(nullptr);
    s_current = nullptr;
    if (m_eventsStarted) SdlSession::stopEvents();
    if (m_videoStarted) SdlSession::stopAll();
    m_eventsStarted = m_videoStarted = false;
}

int DesktopApp::loopHeadless() {
    Director* director = Director::getInstance();
    // Headless time is simulated: every frame is exactly one animation interval.
    const float dt = float(director->getAnimationInterval());
    const bool shooting = !m_options.screenshot.empty();
    for (int frame = 0; !director->isEnded(); ++frame) {
        if (shooting && frame >= m_options.frames) break;
        director->step(dt);
    }
    if (!shooting) return 0;
    Renderer* renderer = director->getRenderer();
    Image* image = renderer ? renderer->readWindowPixels() : nullptr;
    if (!image || !image->saveToFile(m_options.screenshot)) {
        log("lianzi: cannot write the screenshot %s", m_options.screenshot.c_str());
        return 1;
    }
    log("lianzi: screenshot %s after %d frames", m_options.screenshot.c_str(), m_options.frames);
    return 0;
}

int DesktopApp::loopWindow() {
    Director* director = Director::getInstance();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    Clock::time_point last = Clock::now();
    bool quit = false;
    int frame = 0;
    int status = 0;
    const bool shooting = !m_options.screenshot.empty();
    // A still screen costs nothing: frames are drawn when something moved (at least one a second).
    director->setDrawOnlyWhenChanged(true);
    while (!quit && !director->isEnded()) {
        handleEvents(quit);
        // Also while minimised, when the frame loop (and the scheduler) stands still.
        if (quitRequested()) quit = true;
        const Clock::time_point now = Clock::now();
        // A long pause (dragging the window, a breakpoint) counts as one short frame, not a jump.
        const double dt = std::min(0.25, seconds(now - last));
        last = now;
        if (shooting && ++frame == m_options.frames)
            if (Renderer* renderer = director->getRenderer()) {
                director->requestFrame();
                renderer->captureNextFrame([this, &status](Image* image) {
                    status = (image && image->saveToFile(m_options.screenshot)) ? 0 : 1;
                    log("lianzi: screenshot %s %s", m_options.screenshot.c_str(),
                        status ? "failed" : "written");
                });
            }
        director->step(float(dt));
        if (shooting && frame >= m_options.frames) break;
        const double interval = director->getAnimationInterval();
        const double spent = seconds(Clock::now() - now);
        if (spent < interval)
            std::this_thread::sleep_for(std::chrono::milliseconds(int((interval - spent) * 1000.0)));
    }
    director->end();
    director->step(0);  // takes the scenes down
    return status;
}

void DesktopApp::handleEvents(bool& quit) {
    if (!m_events) {
        SdlEventPump::Options options;
        options.mouseThroughWindowFit = true;
        options.coalesceMoves = true;
        SdlEventPump::Handlers handlers;
        handlers.quit = [this] { m_quitAsked = true; };
        handlers.enterBackground = [this] {
            if (onEnterBackground) onEnterBackground();
        };
        handlers.enterForeground = [this] {
            if (onEnterForeground) onEnterForeground();
        };
        handlers.resized = [this](int width, int height) { windowResized(width, height); };
        handlers.wheel = [](const Vec2& at, const Vec2& delta) {
            scrollByWheel(Director::getInstance()->getRunningScene(), at, delta);
        };
        // The canvas is refitted at once to the size the switch gave; a window manager's size
        // event, if one comes, refits it again to the same.
        handlers.fullscreenKey = [this] {
            Size pixels;
            if (SdlSession::toggleFullscreen(Director::getInstance()->getRenderer(), &pixels))
                windowResized(int(pixels.width), int(pixels.height));
        };
        m_events = std::make_unique<SdlEventPump>(options, std::move(handlers));
    }
    m_quitAsked = false;
    m_events->pump();
    if (m_quitAsked) quit = true;
}

void DesktopApp::windowResized(int width, int height) {
    if (width < 1 || height < 1) return;
    Director* director = Director::getInstance();
    director->setFrameSize(Size(float(width), float(height)));
    const Rect placed = director->getCanvasFit().placed;
    log("lianzi: window %dx%d, canvas shown at %d,%d %dx%d", width, height, int(placed.origin.x),
        int(placed.origin.y), int(placed.size.width), int(placed.size.height));
}

}  // namespace lianzi::desktop
