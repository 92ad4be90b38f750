#include "engine/input/sdl/SdlKeyCode.h"

namespace engine {

KeyCode keyCodeOf(SDL_Keycode key) {
    switch (key) {
        // The Android back key: Escape and Backspace on a desktop keyboard.
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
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
