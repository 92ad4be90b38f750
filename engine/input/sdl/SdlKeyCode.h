#pragma once
// SDL's key codes as the engine's keys, for the hosts that read SDL events (the desktop window and
// the browser page): the keys the app listens for, every other key Unknown.

#include <cstdint>

#include "engine/input/EventListener.h"

namespace engine {

// `key` is an SDL_Keycode (SDL_Keysym::sym).
KeyCode keyCodeOf(std::int32_t key);

}  // namespace engine
