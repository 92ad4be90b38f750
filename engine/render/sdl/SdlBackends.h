#pragma once
// The SDL back ends of the render side as one set for installRenderBackends: SDL2's window (SDL's
// default renderer, software as a fallback) and its offscreen software surface (no display
// needed, the same pixels every run), fonts through SDL2_ttf, pictures through SDL2_image. The
// programs that draw with SDL (desktop, browser, tests, benchmarks, fuzz targets) install it at
// start-up. No SDL header is needed to use it.

#include "engine/render/RenderBackends.h"

struct SDL_Window;

namespace engine {

RenderBackendSet sdlRenderBackends();

// The SDL window a renderer shows its frames in: for a host that handles the window's own events.
// nullptr for a renderer without one (offscreen, null, not SDL's).
SDL_Window* sdlWindowOf(Renderer* renderer);

}  // namespace engine
