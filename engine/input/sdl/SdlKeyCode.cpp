/*
 * Translates SDL key symbols with a single switch; keys without a case become Unknown, which the
 * event pump does not dispatch.
 */
#include "engine/input/sdl/SdlKeyCode.h"

#include <SDL2/SDL_keycode.h>

#include <type_traits>

namespace engine {

// Stops the build if the header's parameter type and SDL's ever differ.
static_assert(std::is_same_v<SDL_Keycode, std::int32_t>, "the header names SDL_Keycode as int32_t");

KeyCode keyCodeOf(std::int32_t key) {
    switch (key) {
        // The Android back key: Escape and Backspace on a desktop keyboard.
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            // Three keys share this result, so KeyCode::Escape and KeyCode::Backspace are never
            // returned.
            return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        default:
            return KeyCode::Unknown;
    }
}

}  // namespace engine
