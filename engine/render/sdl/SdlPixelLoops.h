#pragma once
// The software renderer's own blending loops onto ARGB8888 pixels, with SDL's own arithmetic.

#include <SDL2/SDL.h>

#include <cstdint>

#include "engine/base/Types.h"
#include "engine/render/sdl/SdlPixelRect.h"

namespace engine {

// SDL 2.26's blended fill of an ARGB8888 surface, pixel for pixel, at a fraction of its cost (it
// divides every channel of every pixel; a full 2048x1536 window took 15-17 ms): the colour is
// premultiplied by its alpha, then each channel, alpha too, becomes d * (255 - a) / 255 + s, both
// quotients truncated. x / 255 truncated is (x + 1 + (x >> 8)) >> 8 for every x up to 255 * 255,
// which fits 16 bits: SSE2 does four pixels at a time, plain code two channels in a 32-bit word.
// `area` lies inside the surface. A large area's rows are shared out between the calling thread
// and a few helper threads (the same arithmetic on every pixel); call it from one thread at a time
// per surface.
void blendFillArgb8888(SDL_Surface* surface, const PixelRect& area, const Color4B& color);

// SDL 2.26's blended copy of straight-alpha ARGB8888 pixels, pixel for pixel (its x86 blitter):
// a clear source pixel leaves the destination, an opaque one replaces it, any other gives
// colour (s * a >> 8) + (d * (255 - a) >> 8) and alpha (a * 255 >> 8) + (dA * (255 - a) >> 8),
// within 3 of the exact blend. On the software renderer SDL takes about three times as long; here
// runs of four opaque or four clear pixels are stored or skipped whole. A tint `mod` first
// multiplies every channel, alpha too, as the pre-tinted copies do (c * m / 255, truncated), so a
// fading picture needs no new copy every frame.
void blendRowArgb8888(uint32_t* dst, const uint32_t* src, int width, const Color4B& mod);

}  // namespace engine
