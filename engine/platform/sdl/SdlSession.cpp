/*
 * Wraps SDL's start-up, shutdown, display, fullscreen and hint calls in static functions that hold
 * no state of their own and share only SDL's process-wide state.
 */
#include "engine/platform/sdl/SdlSession.h"

#include <SDL2/SDL.h>

#include "engine/base/Log.h"
#include "engine/render/RenderBackends.h"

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

bool SdlSession::toggleFullscreen(Renderer* renderer) {
    SDL_Window* window = sdlWindowOf(renderer);
    if (!window) {
        log("lianzi: no window to make fullscreen");
        return false;
    }
    // The desktop flag contains the plain SDL_WINDOW_FULLSCREEN bit, so a window in either
    // fullscreen mode counts as full and goes back to windowed.
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // The size change that follows arrives as a window event and refits the canvas.
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        log("lianzi: cannot %s fullscreen: %s", full ? "leave" : "enter", SDL_GetError());
        return false;
    }
    return true;
}

void SdlSession::separateTouchAndMouse(const char* keyboardElement) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, keyboardElement);
}

}  // namespace engine
