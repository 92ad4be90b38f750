#pragma once
// SDL's key codes as the engine's keys, for the hosts that read SDL events (the desktop window and
// the browser page): the keys the app listens for, every other key Unknown.

#include <SDL2/SDL_keycode.h>

#include "engine/input/EventListener.h"

namespace engine {

KeyCode keyCodeOf(SDL_Keycode key);

}  // namespace engine
