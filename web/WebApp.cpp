// The browser host over SDL2's Emscripten back end. One finger writes: the first finger down is the
// engine's touch 0 until it lifts; other fingers meanwhile are ignored, and the mouse events SDL
// makes up from touches are dropped so that a touch arrives once.
#include "web/WebApp.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <memory>

#include "Classes/AppDelegate.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/MakerServer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/sdl/SdlKeyCode.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/web/WebHost.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "web/FrameStats.h"

#ifndef LIANZI_PACKAGE_NAME
#define LIANZI_PACKAGE_NAME "org.lianzi.app"
#endif
#ifndef LIANZI_APP_VERSION
#define LIANZI_APP_VERSION "2.0"
#endif

using namespace engine;

namespace lianzi::web {

namespace {

constexpr const char* kResourcesDir = "/res";
constexpr const char* kDataDir = "/data";
constexpr const char* kCacheDir = "/cache";

struct LoopState {
    double last = 0;
    bool fingerDown = false;
    SDL_FingerID finger = 0;
    bool mouseDown = false;
    bool background = false;
    AppDelegate delegate;
};

LoopState* s_state = nullptr;

void handleEvents(LoopState& state) {
    Director* director = Director::getInstance();
    EventDispatcher* events = director->getEventDispatcher();
    const Size out = director->getRenderer()->getOutputSize();
    // Mouse positions are in canvas points (SDL scales them from the page); fingers are 0..1.
    auto fromMouse = [&](int x, int y) { return Vec2(float(x), out.height - float(y)); };
    auto fromFinger = [&](float x, float y) { return Vec2(x * out.width, out.height - y * out.height); };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_FINGERDOWN:
                if (!state.fingerDown && !state.mouseDown) {
                    state.fingerDown = true;
                    state.finger = e.tfinger.fingerId;
                    events->dispatchTouchBegan(0, fromFinger(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                if (state.fingerDown && e.tfinger.fingerId == state.finger)
                    events->dispatchTouchMoved(0, fromFinger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (state.fingerDown && e.tfinger.fingerId == state.finger) {
                    state.fingerDown = false;
                    events->dispatchTouchEnded(0, fromFinger(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                    !state.mouseDown && !state.fingerDown) {
                    state.mouseDown = true;
                    events->dispatchTouchBegan(0, fromMouse(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && state.mouseDown)
                    events->dispatchTouchMoved(0, fromMouse(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                    state.mouseDown) {
                    state.mouseDown = false;
                    events->dispatchTouchEnded(0, fromMouse(e.button.x, e.button.y));
                }
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat) {
                    const KeyCode key = keyCodeOf(e.key.keysym.sym);
                    if (key != KeyCode::Unknown) events->dispatchKeyPressed(key);
                }
                break;
            case SDL_KEYUP: {
                const KeyCode key = keyCodeOf(e.key.keysym.sym);
                if (key != KeyCode::Unknown) events->dispatchKeyReleased(key);
                break;
            }
            case SDL_WINDOWEVENT:
                // A hidden tab: the finger cannot stay down, and the app goes to the background.
                if ((e.window.event == SDL_WINDOWEVENT_HIDDEN ||
                     e.window.event == SDL_WINDOWEVENT_MINIMIZED) &&
                    !state.background) {
                    state.background = true;
                    if (state.fingerDown || state.mouseDown) {
                        state.fingerDown = state.mouseDown = false;
                        events->dispatchTouchCancelled(0, Vec2());
                    }
                    state.delegate.applicationDidEnterBackground();
                } else if ((e.window.event == SDL_WINDOWEVENT_SHOWN ||
                            e.window.event == SDL_WINDOWEVENT_RESTORED) &&
                           state.background) {
                    state.background = false;
                    state.delegate.applicationWillEnterForeground();
                }
                break;
            default:
                break;
        }
    }
}

void frame() {
    LoopState& state = *s_state;
    // Touches wait in SDL's queue, in order, until the lessons' files are in (web/shell.html).
    if (EM_ASM_INT({ return Module.lianziCourseReady ? 1 : 0; })) handleEvents(state);
    const double now = emscripten_get_now();
    // A long pause (a tab in the background) counts as one short frame, not a jump.
    const double dt = state.last > 0 ? std::min(0.25, (now - state.last) / 1000.0) : 1.0 / 60.0;
    state.last = now;
    Director::getInstance()->step(float(dt));
    FrameStats::record(emscripten_get_now() - now);
}

}  // namespace

int runWebApp(const WebOptions& options) {
    static LoopState state;
    s_state = &state;
    if (!options.server.empty()) setServerUrl(options.server);
    log("lianzi: maker's server %s", g_server_url.c_str());

    FileUtils::getInstance()->setSearchPaths({kResourcesDir});
    FileUtils::getInstance()->setWritablePath(kDataDir);

    // The browser's back ends are chosen here: the canvas renderer, SDL audio (Web Audio), the web
    // host; the HTTP transport of this build is the fetch one.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log("lianzi: cannot start SDL video (%s)", SDL_GetError());
        return 1;
    }
    // The page delivers touches itself; no mouse made up from them, no touch made up from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    std::unique_ptr<SdlRenderer> renderer =
        SdlRenderer::createWindowed("练字 lianzi", options.width, options.height);
    if (!renderer) {
        log("lianzi: no renderer for the canvas");
        return 1;
    }
    log("lianzi: renderer %s, %dx%d", renderer->name(), int(renderer->getOutputSize().width),
        int(renderer->getOutputSize().height));
    AudioEngine::install(createAudioEngine(false));
    log("lianzi: audio %s", AudioEngine::getInstance()->getName().c_str());

    WebHost::Options host;
    host.appVersion = LIANZI_APP_VERSION;
    host.packageName = LIANZI_PACKAGE_NAME;
    host.dataDir = kDataDir;
    host.cacheDir = kCacheDir;
    Host::setInstance(std::make_unique<WebHost>(host));
    UserDefault::setStorePath(getDownloadPath_Root() + "/" + getPackege() + "/UserDefault.xml");

    Director* director = Director::getInstance();
    director->setRenderer(std::move(renderer));
    director->setAnimationInterval(1.0 / 60.0);
    state.delegate.applicationDidFinishLaunching();

    // The browser calls frame() before each repaint; this call does not return.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}

}  // namespace lianzi::web
