/*
 * Walks a triangle index list and reorders neighbouring pairs recognised as a single-coloured
 * upright rectangle, so that their shared edge runs from top-right to bottom-left. Indices are
 * rewritten in place; the vertices, the index count and the remaining triangles stay as they were.
 */
#include "engine/render/sdl/SdlRectanglePairs.h"

#include <algorithm>

namespace engine {

namespace {

bool samePoint(const SDL_FPoint& a, const SDL_FPoint& b) {
    return a.x == b.x && a.y == b.y;
}

}  // namespace

// Every index must be valid for v, as nothing here checks it; drawTriangles() drops bad ones
// beforehand. For example TL, TR, BR, TL, BR, BL becomes TL, TR, BL, TR, BR, BL.
void resplitRectanglePairs(const std::vector<SDL_Vertex>& v, std::vector<int>& idx) {
    // Steps one triangle at a time, so a pair may start at any triangle, not only at an even one.
    for (size_t t = 0; t + 5 < idx.size(); t += 3) {
        // Only one colour throughout is taken for a fill; anything else is drawn as triangles.
        bool uniform = true;
        for (int i = 1; i < 6; ++i) {
            const SDL_Color& a = v[idx[t]].color;
            const SDL_Color& b = v[idx[t + i]].color;
            uniform &= a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        }
        if (!uniform) continue;
        int corners[6];
        int distinct = 0;
        // Corners are told apart by position, not index, since two triangles may carry their own
        // copies of a shared vertex.
        for (int i = 0; i < 6; ++i) {
            const int k = idx[t + i];
            bool seen = false;
            for (int j = 0; j < distinct; ++j) seen |= samePoint(v[corners[j]].position, v[k].position);
            if (!seen) {
                if (distinct == 4) {
                    // Five marks too many corners and fails the test for four below.
                    distinct = 5;
                    break;
                }
                corners[distinct++] = k;
            }
        }
        if (distinct != 4) continue;
        float minX = v[corners[0]].position.x, maxX = minX, minY = v[corners[0]].position.y, maxY = minY;
        for (int j = 1; j < 4; ++j) {
            minX = std::min(minX, v[corners[j]].position.x), maxX = std::max(maxX, v[corners[j]].position.x);
            minY = std::min(minY, v[corners[j]].position.y), maxY = std::max(maxY, v[corners[j]].position.y);
        }
        if (minX == maxX || minY == maxY) continue;
        int tl = -1, tr = -1, br = -1, bl = -1;
        for (int j = 0; j < 4; ++j) {
            const SDL_FPoint& p = v[corners[j]].position;
            // SDL's y grows downwards, so minY is the top edge.
            if (p.x == minX && p.y == minY)
                tl = corners[j];
            else if (p.x == maxX && p.y == minY)
                tr = corners[j];
            else if (p.x == maxX && p.y == maxY)
                br = corners[j];
            else if (p.x == minX && p.y == maxY)
                bl = corners[j];
        }
        if (tl < 0 || tr < 0 || br < 0 || bl < 0) continue;  // not an upright rectangle
        // Both triangles must be halves of the rectangle (each leaves out exactly one corner).
        auto half = [&](size_t at) {
            int missing = 0;
            for (int c : {tl, tr, br, bl}) {
                bool in = false;
                for (int i = 0; i < 3; ++i) in |= samePoint(v[idx[at + i]].position, v[c].position);
                missing += !in;
            }
            return missing == 1;
        };
        if (!half(t) || !half(t + 3)) continue;
        idx[t] = tl, idx[t + 1] = tr, idx[t + 2] = bl;
        idx[t + 3] = tr, idx[t + 4] = br, idx[t + 5] = bl;
        t += 3;  // the pair is done
    }
}

}  // namespace engine
