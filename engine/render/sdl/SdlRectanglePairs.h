#pragma once
// A way round the software renderer's handling of rectangles sent as two triangles.

#include <SDL2/SDL.h>

#include <vector>

namespace engine {

// SDL 2.26's software renderer takes two triangles in a row that share two corners and make an
// axis-aligned rectangle for a blended fill (or copy) when the shared diagonal runs from the
// top-left to the bottom-right: SDL_BLENDMODE_NONE is then lost and the eraser stops wiping.
// Such pairs are rewritten to share the other diagonal, as (TL, TR, BL), (TR, BR, BL), which it
// draws as triangles.
void resplitRectanglePairs(const std::vector<SDL_Vertex>& v, std::vector<int>& idx);

}  // namespace engine
