// The browser host over SDL2's Emscripten back end. One finger writes: the first finger down is the
// engine's touch 0 until it lifts; other fingers meanwhile are ignored, and the mouse events SDL
// makes up from touches are dropped so that a touch arrives once.
// The page (web/shell.html) decides the canvas element's pixel size: the window SDL makes has that
// size from the start, and follows it whenever the page changes it (a turned tablet, a resized
// window); the app's canvas stands in it as in a desktop window, and fingers and the mouse go
// through the same fit.
#include "web/WebApp.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/AppLaunch.h"
#include "Classes/common/MakerServer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/sdl/SdlEventPump.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistReader.h"
#include "engine/platform/host/web/WebHost.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/platform/http/fetch/FetchHttpTransport.h"
#include "engine/platform/plist/LibplistReader.h"
#include "engine/platform/sdl/SdlSession.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlBackends.h"
#include "engine/scene/Director.h"
#include "web/FrameStats.h"
#include "web/PageCalls.h"

using namespace engine;

namespace lianzi::web {

namespace {

constexpr const char* kResourcesDir = "/res";
constexpr const char* kDataDir = "/data";
constexpr const char* kCacheDir = "/cache";

struct LoopState {
    double last = 0;
    std::unique_ptr<SdlEventPump> events;
};

LoopState* s_state = nullptr;

// The pixel size the page wants the canvas element to have now.
Size wantedCanvasSize() {
    return Size(float(EM_ASM_INT({ return Module.lianziCanvas.pixels()[0]; })),
                float(EM_ASM_INT({ return Module.lianziCanvas.pixels()[1]; })));
}

void followCanvasSize() {
    Director* director = Director::getInstance();
    const Size before = director->getFrameSize();
    const Size now = SdlSession::resizeWindow(director->getRenderer(), wantedCanvasSize());
    if (now.width < 1 || now.height < 1 || (now.width == before.width && now.height == before.height)) return;
    director->setFrameSize(now);
    const Rect placed = director->getCanvasFit().placed;
    log("lianzi: page %dx%d, canvas shown at %d,%d %dx%d", int(now.width), int(now.height),
        int(placed.origin.x), int(placed.origin.y), int(placed.size.width), int(placed.size.height));
}

void frame() {
    LoopState& state = *s_state;
    followCanvasSize();
    // Touches wait in SDL's queue, in order, until the lessons' files are in (web/shell.html).
    if (EM_ASM_INT({ return Module.lianziCourseReady ? 1 : 0; })) state.events->pump();
    const double now = emscripten_get_now();
    // A long pause (a tab in the background) counts as one short frame, not a jump.
    const double dt = state.last > 0 ? std::min(0.25, (now - state.last) / 1000.0) : 1.0 / 60.0;
    state.last = now;
    keepStorageAlertShown();
    Director::getInstance()->step(float(dt));
    FrameStats::record(emscripten_get_now() - now);
}

}  // namespace

int runWebApp(const WebOptions& options) {
    static LoopState state;
    s_state = &state;
    // The page draws, types and decodes pictures with SDL and reads property lists with libplist,
    // as the desktop does.
    installRenderBackends(sdlRenderBackends());
    PlistReader::install(makeLibplistReader());
    if (!options.server.empty()) setServerUrl(options.server);
    log("lianzi: maker's server %s", serverUrl().c_str());

    FileUtils::getInstance()->setSearchPaths({kResourcesDir});
    FileUtils::getInstance()->setWritablePath(kDataDir);

    // The browser's back ends are chosen here: the canvas renderer, SDL audio (Web Audio), the
    // browser's fetch for HTTP (the page has no sockets), the web host.
    std::string error;
    if (!SdlSession::startVideo(&error)) {
        log("lianzi: cannot start SDL video (%s)", error.c_str());
        return 1;
    }
    // The page delivers touches itself; no mouse made up from them, no touch made up from the mouse.
    SdlSession::separateTouchAndMouse("#canvas");
    // SDL takes the canvas element's CSS size for the window's when the element has one: the page
    // lets it have none while the window is made, so that the window has the page's pixel size.
    EM_ASM({ Module.lianziCanvas.beforeWindow(); });
    std::unique_ptr<Renderer> renderer =
        createRenderer(RendererKind::Window, options.width, options.height, "练字 lianzi");
    EM_ASM({ Module.lianziCanvas.afterWindow(); });
    if (!renderer) {
        log("lianzi: no renderer for the canvas");
        return 1;
    }
    log("lianzi: renderer %s, %dx%d", renderer->name(), int(renderer->getOutputSize().width),
        int(renderer->getOutputSize().height));
    AudioEngine::install(createAudioEngine(false));
    log("lianzi: audio %s", AudioEngine::getInstance()->getName().c_str());
    HttpTransport::install(FetchHttpTransport::backend());
    log("lianzi: http %s", HttpTransport::installedName());

    Director* director = Director::getInstance();
    director->setRenderer(std::move(renderer));
    director->setAnimationInterval(1.0 / 60.0);

    WebHost::Options host;
    host.appVersion = kAppVersion;
    host.packageName = kAppPackageName;
    host.dataDir = kDataDir;
    host.cacheDir = kCacheDir;
    AppDelegate& delegate = launchApp(std::make_unique<WebHost>(host));

    // One finger writes: the first finger down is the engine's touch 0 until it lifts; other
    // fingers meanwhile are ignored. A hidden tab goes to the background.
    SdlEventPump::Options input;
    input.fingers = true;
    input.hiddenIsBackground = true;
    SdlEventPump::Handlers handlers;
    handlers.resized = [](int width, int height) {
        if (width > 0 && height > 0) Director::getInstance()->setFrameSize(Size(float(width), float(height)));
    };
    handlers.enterBackground = [&delegate] { delegate.applicationDidEnterBackground(); };
    handlers.enterForeground = [&delegate] { delegate.applicationWillEnterForeground(); };
    state.events = std::make_unique<SdlEventPump>(input, std::move(handlers));

    // The browser calls frame() before each repaint; this call does not return.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}

}  // namespace lianzi::web
