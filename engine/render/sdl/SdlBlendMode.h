#pragma once
// The engine's blend functions as SDL blend modes.

#include <SDL2/SDL.h>

#include "engine/render/Renderer.h"

namespace engine {

SDL_BlendMode sdlBlendMode(const BlendFunc& blend);

}  // namespace engine
