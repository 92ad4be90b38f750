// Keeping the offscreen surface's picture between frames: rows copied out as they are (ARGB8888,
// alpha too) and written back the same way, so a kept picture shows exactly as it was drawn.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/render/KeptWindow.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

bool SdlRenderer::keepWindowRows(KeptWindow& kept, int rows) {
    if (!m_surface || m_levels.size() != 1 || rows <= 0) return false;
    const int w = m_surface->w, h = m_surface->h;
    // Begun in a window of another size: begin again.
    if (kept.pixels && (kept.width != w || kept.height != h)) kept.reset();
    if (!kept.pixels) {
        kept.reset();
        // Not cleared: every row is written before the picture counts as complete.
        kept.pixels = KeptWindowBuffers::allocate(size_t(w) * size_t(h) * 4);
        if (!kept.pixels) return false;
        kept.width = w;
        kept.height = h;
    }
    SDL_RenderFlush(m_renderer);  // earlier draws land first
    const int last = std::min(h, kept.rowsKept + rows);
    for (int y = kept.rowsKept; y < last; ++y)
        std::memcpy(kept.pixels.get() + size_t(y) * w,
                    static_cast<const uint8_t*>(m_surface->pixels) + size_t(y) * m_surface->pitch,
                    size_t(w) * 4);
    kept.rowsKept = last;
    return true;
}

bool SdlRenderer::drawKeptWindow(const KeptWindow& kept) {
    if (!m_surface || m_levels.size() != 1 || !kept.isComplete()) return false;
    const int w = m_surface->w, h = m_surface->h;
    if (kept.width != w || kept.height != h) return false;
    int x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (!level().clips.empty()) {
        const Clip& c = level().clips.back();
        x0 = std::max(x0, c.x0), y0 = std::max(y0, c.y0);
        x1 = std::min(x1, c.x1), y1 = std::min(y1, c.y1);
    }
    ++m_drawCalls;
    if (x1 <= x0 || y1 <= y0) return true;
    SDL_RenderFlush(m_renderer);
    for (int y = y0; y < y1; ++y)
        std::memcpy(static_cast<uint8_t*>(m_surface->pixels) + size_t(y) * m_surface->pitch + size_t(x0) * 4,
                    kept.pixels.get() + size_t(y) * w + x0, size_t(x1 - x0) * 4);
    return true;
}

}  // namespace engine
