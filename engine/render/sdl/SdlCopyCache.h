#pragma once
// The software renderer's kept copies of pictures: scaled and tinted, or turned.

#include <SDL2/SDL.h>

#include "engine/render/sdl/SdlTextureHandle.h"

namespace engine {

// The derived copy of src scaled to width x height and multiplied by mod (SDL's own rounding:
// channel * mod / 255); nullptr when it cannot be made. A render target's copy is made from its
// pixels read back, only once it was left as it was since the previous frame's draw of it, and is
// dropped once anything draws into the target; reading it back leaves the window as the
// renderer's target (its clip is the caller's to restore).
const SdlTextureHandle::Derived* derivedCopy(SDL_Renderer* renderer, SdlTextureHandle& h,
                                             const PixelRect& src, int width, int height, const Color4B& mod,
                                             bool linear, unsigned long frame);

// The copy of a render target's part src scaled to width x height (untinted): started on a worker
// from the pixels offered for its present generation, and kept once the worker is done (a later
// call). True once it is kept.
bool prepareTargetCopy(SDL_Renderer* renderer, SdlTextureHandle& h, const PixelRect& src, int width,
                       int height, bool linear, unsigned long frame);

// Turns the picture into a transparent target as SDL would onto the window, with the same
// fractional place, copying its pixels instead of blending them (untinted); the
// blend onto the window then gives what the direct turned draw gives. Leaves the window as the
// renderer's target (its clip is the caller's to restore).
bool makeTurnedCopy(SDL_Renderer* renderer, SdlTextureHandle::Turned& t, SDL_Texture* tex);

}  // namespace engine
