#include "engine/platform/sdl/SdlSession.h"

#include <SDL2/SDL.h>

#include "engine/base/Log.h"
#include "engine/render/sdl/SdlBackends.h"

namespace engine {

bool SdlSession::startVideo(std::string* error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0) return true;
    if (error) *error = SDL_GetError();
    return false;
}

// SDL counts the starts of a subsystem, so each successful call needs its own stopEvents();
// stopAll() ends everything whatever the count.
bool SdlSession::startEvents() {
    return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

void SdlSession::stopEvents() {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlSession::stopAll() {
    SDL_Quit();
}

Size SdlSession::usableDisplaySize() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{};
    return Size(float(usable.w), float(usable.h));
}

namespace {
// The window's place and size before it went fullscreen, to come back to.
struct WindowedPlace {
    SDL_Window* window = nullptr;
    SDL_Rect rect{};
};
WindowedPlace s_windowed;
}  // namespace

bool SdlSession::toggleFullscreen(Renderer* renderer, Size* pixels) {
    SDL_Window* window = sdlWindowOf(renderer);
    if (!window) {
        log("lianzi: no window to make fullscreen");
        return false;
    }
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) {
        s_windowed.window = window;
        SDL_GetWindowPosition(window, &s_windowed.rect.x, &s_windowed.rect.y);
        SDL_GetWindowSize(window, &s_windowed.rect.w, &s_windowed.rect.h);
    }
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        log("lianzi: cannot %s fullscreen: %s", full ? "leave" : "enter", SDL_GetError());
        return false;
    }
    // Without a window manager the window may keep the desktop's size (a zoomed, cut view): it is
    // given its own size and place back here rather than left to one.
    if (full && s_windowed.window == window && s_windowed.rect.w > 0 && s_windowed.rect.h > 0) {
        SDL_SetWindowSize(window, s_windowed.rect.w, s_windowed.rect.h);
        SDL_SetWindowPosition(window, s_windowed.rect.x, s_windowed.rect.y);
    }
    // The size the window has now, for the caller to refit the canvas at once: the window event a
    // window manager would send may never come.
    if (pixels) {
        int w = 0, h = 0;
        if (SDL_Renderer* sdlRenderer = SDL_GetRenderer(window))
            SDL_GetRendererOutputSize(sdlRenderer, &w, &h);
        else
            SDL_GetWindowSize(window, &w, &h);
        *pixels = Size(float(w), float(h));
    }
    return true;
}

Size SdlSession::resizeWindow(Renderer* renderer, const Size& pixels) {
    SDL_Window* window = sdlWindowOf(renderer);
    if (!window) return Size();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (pixels.width >= 1 && pixels.height >= 1 && (int(pixels.width) != w || int(pixels.height) != h)) {
        SDL_SetWindowSize(window, int(pixels.width), int(pixels.height));
        SDL_GetWindowSize(window, &w, &h);
    }
    return Size(float(w), float(h));
}

void SdlSession::separateTouchAndMouse(const char* keyboardElement) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, keyboardElement);
}

}  // namespace engine
