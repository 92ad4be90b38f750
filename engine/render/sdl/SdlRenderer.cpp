// SDL2 2.26 rendering. Steps around the software renderer's defects: axis-aligned quads are sent as
// 0,1,3,1,2,3 (other index orders turn into a blended fill and stop wiping), sprites go through
// SDL_RenderCopyEx (textured geometry overflows on large pictures), colour and opacity go into the
// vertices (texture colour mods do not reach geometry), read-back always names its pixel format.
// On the offscreen surface, with no render target pushed, blended solid rectangles and unscaled
// normal-blended copies are drawn by this back end's own loops with SDL's own arithmetic (SDL's
// software fills and blended copies divide or branch per pixel: a full-window dimming layer took
// 15-17 ms at 2048x1536); render targets and windows keep SDL's calls.
#include "engine/render/sdl/SdlRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/sdl/SdlBlendMode.h"
#include "engine/render/sdl/SdlPixelLoops.h"
#include "engine/render/sdl/SdlRectanglePairs.h"
#include "engine/render/sdl/SdlTextureHandle.h"
#include "engine/scene/CanvasFit.h"

namespace engine {

// The renderer draws in software into the surface it is given, so the pixels can be reached
// directly through m_surface. Window and canvas sizes are the same here. Returns null on a size of
// zero or less or when SDL fails.
std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log("SdlRenderer: cannot make a %dx%d surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log("SdlRenderer: cannot make a software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> self(new SdlRenderer());
    self->m_surface = surface;
    self->m_width = self->m_windowWidth = width;
    self->m_height = self->m_windowHeight = height;
    if (!self->setUp(renderer, "offscreen")) return nullptr;
    return self;
}

// A failure undoes what was already set up, in reverse order, so the video subsystem's count stays
// balanced. Once self holds the window, the destructor takes over that duty.
std::unique_ptr<SdlRenderer> SdlRenderer::createWindowed(const std::string& title, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("SdlRenderer: no video: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        log("SdlRenderer: cannot open a window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // SDL's default (hardware) renderer first; the software renderer when no GPU driver works.
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        log("SdlRenderer: no accelerated renderer (%s); using software", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        log("SdlRenderer: cannot make a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> self(new SdlRenderer());
    self->m_window = window;
    int w = width, h = height;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const Size canvas = CanvasFit::canvasFor(Size(float(w), float(h)));
    self->m_width = int(canvas.width);
    self->m_height = int(canvas.height);
    self->m_windowWidth = w;
    self->m_windowHeight = h;
    if (!self->setUp(renderer, "window")) return nullptr;
    return self;
}

// Shared last step of both factories. It creates level 0, the canvas or window itself, which has
// no Texture2D and stays at the bottom of m_levels until destruction; methods that use
// m_levels.back() rely on it.
bool SdlRenderer::setUp(SDL_Renderer* renderer, const char* kind) {
    m_renderer = renderer;
    // Only the identity of this int matters: texture handles keep a weak reference to it, and
    // sdlTextureOf() compares it to recognise this renderer's textures.
    m_alive = std::make_shared<int>(0);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    m_name = std::string("sdl-") + (info.name ? info.name : "unknown") + " (" + kind + ")";
    // Zero means that no limit is known; the size checks in createTexture() and
    // createRenderTarget() are then skipped.
    m_maxTextureSize = std::min(info.max_texture_width, info.max_texture_height);
    m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Level window;
    window.width = m_width;
    window.height = m_height;
    m_levels.push_back(window);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    return true;
}

// Pushed targets are released first, while the SDL renderer still exists. The renderer goes before
// the surface or window it draws to, and the video subsystem is left only when createWindowed()
// had entered it.
SdlRenderer::~SdlRenderer() {
    for (size_t i = 1; i < m_levels.size(); ++i)
        if (m_levels[i].texture) m_levels[i].texture->release();
    m_levels.clear();
    m_alive.reset();  // textures still held elsewhere now know their SDL texture is gone
    if (m_canvasTarget) SDL_DestroyTexture(m_canvasTarget);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_window) {
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Returns null for a null texture, for a handle of another back end and for a texture made by
// another renderer, dead or alive. As a side effect it brings the SDL filter in line with the
// texture's current setting.
SDL_Texture* SdlRenderer::sdlTextureOf(Texture2D* texture) const {
    if (!texture) return nullptr;
    auto* handle = dynamic_cast<SdlTextureHandle*>(texture->getHandle());
    // After its renderer is gone, lock() gives a null pointer, which cannot equal the live
    // m_alive.
    if (!handle || handle->owner.lock() != m_alive) return nullptr;
    const int mode = texture->isLinearFilter() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (handle->scaleMode != mode) {
        SDL_SetTextureScaleMode(handle->texture, static_cast<SDL_ScaleMode>(mode));
        handle->scaleMode = mode;
    }
    return handle->texture;
}

// Targets left open are popped first so that level() is level 0 again; its SDL target is then
// chosen anew, and clips from the last frame are dropped.
void SdlRenderer::beginFrame(const Color4B& clearColor) {
    if (m_levels.size() > 1) {
        log("SdlRenderer: %zu render targets were left open; closing them", m_levels.size() - 1);
        while (m_levels.size() > 1) popTarget();
    }
    level().sdlTexture = canvasTargetForFrame();
    SDL_SetRenderTarget(m_renderer, level().sdlTexture);
    level().clips.clear();
    applyClip();
    m_drawCalls = 0;
    ++m_frame;
    clear(clearColor);
}
// No clip at all means everything is visible. Clips that do not overlap leave x1 below x0 or y1
// below y0, which counts as empty too.
bool SdlRenderer::clippedAway() const {
    const Level& l = m_levels.back();
    if (l.clips.empty()) return false;
    const Clip& c = l.clips.back();
    return c.x1 <= c.x0 || c.y1 <= c.y0;
}

void SdlRenderer::applyClip() {
    const Level& l = m_levels.back();
    // For an empty clip SDL's clipping is switched off, so a draw method that forgot to ask
    // clippedAway() would paint over the whole level.
    if (l.clips.empty() || clippedAway()) {
        // An empty clip draws nothing: the draw calls check clippedAway() themselves.
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const Clip& c = l.clips.back();
    SDL_Rect r{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    SDL_RenderSetClipRect(m_renderer, &r);
}

// Turns the y-up rectangle into rows counted from the top: at height 600, y 100 to 150 becomes
// rows 450 to 500. Edges are rounded, not sizes, so clips that share an edge leave no gap and no
// overlap.
void SdlRenderer::pushClip(const Rect& windowRect) {
    Level& l = level();
    Clip c;
    c.x0 = int(std::lround(windowRect.getMinX()));
    c.x1 = int(std::lround(windowRect.getMaxX()));
    c.y0 = int(std::lround(l.height - windowRect.getMaxY()));
    c.y1 = int(std::lround(l.height - windowRect.getMinY()));
    // Intersecting with the clip below means that a nested clip can only shrink the visible area.
    // If the outer one spans x 0 to 100 and the new one 200 to 300, x0 = 200 and x1 = 100, and
    // nothing is drawn.
    Clip bound = l.clips.empty() ? Clip{0, 0, l.width, l.height} : l.clips.back();
    c.x0 = std::max(c.x0, bound.x0);
    c.y0 = std::max(c.y0, bound.y0);
    c.x1 = std::min(c.x1, bound.x1);
    c.y1 = std::min(c.y1, bound.y1);
    l.clips.push_back(c);
    applyClip();
}

void SdlRenderer::popClip() {
    Level& l = level();
    if (l.clips.empty()) {
        log("SdlRenderer: popClip without pushClip");
        return;
    }
    l.clips.pop_back();
    applyClip();
}

// A refused target still gets a level, but one without an SDL texture and with an empty clip. The
// draw methods return early there, so nothing reaches the target that SDL still has bound.
void SdlRenderer::pushTarget(Texture2D* target) {
    SDL_Texture* tex = sdlTextureOf(target);
    if (!tex || !target->isRenderTarget()) {
        // Keep push and pop balanced: draws then go to a level that is never shown.
        log("SdlRenderer: pushTarget of a texture that is not a render target of this renderer");
    }
    Level l;
    l.texture = target;
    l.sdlTexture = (tex && target->isRenderTarget()) ? tex : nullptr;
    l.width = target ? target->getPixelsWide() : 0;
    l.height = target ? target->getPixelsHigh() : 0;
    if (!l.sdlTexture) l.clips.push_back(Clip{0, 0, 0, 0});
    // The level holds its own reference until popTarget(), so the texture stays alive as a target
    // even when others let go of it.
    if (target) target->retain();
    m_levels.push_back(l);
    if (l.sdlTexture) SDL_SetRenderTarget(m_renderer, l.sdlTexture);
    // Switching targets changes SDL's clip state, so this level's own clip is set again.
    applyClip();
}

// The SDL target is switched before the texture's reference is dropped, because that release may
// be the last one and the texture would still be bound for drawing.
void SdlRenderer::popTarget() {
    if (m_levels.size() <= 1) {
        log("SdlRenderer: popTarget without pushTarget");
        return;
    }
    Level l = m_levels.back();
    m_levels.pop_back();
    // Find the nearest real target below (a refused push has no SDL texture).
    SDL_Texture* below = nullptr;
    // Reaching level 0 without finding a texture leaves null, which selects the window or surface
    // itself.
    for (size_t i = m_levels.size(); i-- > 0;)
        if (m_levels[i].sdlTexture) {
            below = m_levels[i].sdlTexture;
            break;
        }
    SDL_SetRenderTarget(m_renderer, below);
    applyClip();
    if (l.texture) l.texture->release();
}

// Writes the colour as it is, alpha included, over the whole level, whatever clip is set.
void SdlRenderer::clear(const Color4B& color) {
    // After a refused push SDL is still bound to the target below, which must not be wiped.
    if (m_levels.size() > 1 && !level().sdlTexture) return;
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(m_renderer);
    if (m_levels.size() > 1)
        if (auto* handle = static_cast<SdlTextureHandle*>(level().texture->getHandle())) {
            const Level& l = level();
            // A fully transparent clear leaves nothing visible, so the used area becomes empty,
            // while the whole target is still marked stale because its pixels may have changed.
            handle->used = color.a == 0 ? PixelRect{} : PixelRect{0, 0, l.width, l.height};
            handle->stale = PixelRect{0, 0, l.width, l.height};
            ++handle->generation;
        }
}
void SdlRenderer::markUsed(const AffineTransform& t, const Size& size) {
    const Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(size.width, 0)),
                             t.apply(Vec2(size.width, size.height)), t.apply(Vec2(0, size.height))};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    markUsed(minX, minY, maxX, maxY);
}

// Takes engine coordinates and grows the target's used and stale areas; level 0 is not tracked. In
// a target 100 high, y 10.2 to 20.5 gives rows floor(79.5) - 1 = 78 up to ceil(89.8) + 1 = 91.
void SdlRenderer::markUsed(float minX, float minY, float maxX, float maxY) {
    if (m_levels.size() <= 1) return;
    Level& l = level();
    if (!l.texture) return;
    auto* handle = static_cast<SdlTextureHandle*>(l.texture->getHandle());
    if (!handle || !handle->target) return;
    // Engine y up to target rows; one pixel of margin for rounding and smoothing.
    PixelRect r{int(std::floor(minX)) - 1, int(std::floor(float(l.height) - maxY)) - 1,
                int(std::ceil(maxX)) + 1, int(std::ceil(float(l.height) - minY)) + 1};
    r = r.intersect(PixelRect{0, 0, l.width, l.height});
    if (!l.clips.empty()) {
        const Clip& c = l.clips.back();
        r = r.intersect(PixelRect{c.x0, c.y0, c.x1, c.y1});
    }
    // An area clipped to nothing adds nothing to either rectangle, because unite() ignores an
    // empty operand.
    handle->used = handle->used.unite(r);
    handle->stale = handle->stale.unite(r);
    ++handle->generation;
}
// Converts the vertices to SDL's downward y and sends one batch without a texture. With no
// indices, the vertices are read in threes. Nothing is drawn under an empty clip, in a refused
// target or with fewer than three vertices.
void SdlRenderer::drawTriangles(const V2F_C4B* vertices, size_t vertexCount, const uint16_t* indices,
                                size_t indexCount, const BlendFunc& blend) {
    if (clippedAway() || !vertices || vertexCount < 3) return;
    if (m_levels.size() > 1 && !level().sdlTexture) return;
    std::vector<SDL_Vertex>& v = m_vertexScratch;
    v.resize(vertexCount);
    const float H = float(level().height);
    for (size_t i = 0; i < vertexCount; ++i) {
        v[i].position = SDL_FPoint{vertices[i].pos.x, H - vertices[i].pos.y};
        v[i].color =
            SDL_Color{vertices[i].color.r, vertices[i].color.g, vertices[i].color.b, vertices[i].color.a};
        v[i].tex_coord = SDL_FPoint{0, 0};
    }
    m_indexScratch.clear();
    if (indices && indexCount > 0) {
        m_indexScratch.reserve(indexCount - indexCount % 3);
        // A trailing incomplete triangle is left out: 7 indices give two triangles.
        for (size_t i = 0; i + 2 < indexCount; i += 3) {
            // The check must come before resplitRectanglePairs(), which uses the indices on v
            // unchecked.
            if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
                continue;  // a bad index drops its triangle
            m_indexScratch.push_back(indices[i]);
            m_indexScratch.push_back(indices[i + 1]);
            m_indexScratch.push_back(indices[i + 2]);
        }
    } else {
        m_indexScratch.resize(vertexCount - vertexCount % 3);
        for (size_t i = 0; i < m_indexScratch.size(); ++i) m_indexScratch[i] = int(i);
    }
    if (m_indexScratch.empty()) return;
    resplitRectanglePairs(v, m_indexScratch);
    if (m_levels.size() > 1) {
        // Bounds are taken over all vertices, even those no triangle uses, so the marked area may
        // be larger than the drawn one but not smaller.
        float minX = vertices[0].pos.x, maxX = minX, minY = vertices[0].pos.y, maxY = minY;
        for (size_t i = 1; i < vertexCount; ++i) {
            minX = std::min(minX, vertices[i].pos.x), maxX = std::max(maxX, vertices[i].pos.x);
            minY = std::min(minY, vertices[i].pos.y), maxY = std::max(maxY, vertices[i].pos.y);
        }
        markUsed(minX, minY, maxX, maxY);
    }
    SDL_SetRenderDrawBlendMode(m_renderer, sdlBlendMode(blend));
    ++m_drawCalls;
    SDL_RenderGeometry(m_renderer, nullptr, v.data(), int(v.size()), m_indexScratch.data(),
                       int(m_indexScratch.size()));
}

void SdlRenderer::drawSolidRect(const Rect& rect, const AffineTransform& t, const Color4B& color,
                                const BlendFunc& blend) {
    if (clippedAway()) return;
    if (m_levels.size() > 1 && !level().sdlTexture) return;
    // Non-zero b or c means rotation or skew, which a pixel rectangle cannot show, so the base
    // class handles it.
    if (t.b != 0 || t.c != 0) {
        Renderer::drawSolidRect(rect, t, color, blend);
        return;
    }
    // Axis-aligned: a fill-rect is much cheaper than geometry on the software renderer.
    const float H = float(level().height);
    const Vec2 p0 = t.apply(rect.origin);
    const Vec2 p1 = t.apply(Vec2(rect.getMaxX(), rect.getMaxY()));
    // A negative scale can swap the corners, hence min and max. The edges are rounded, so 10.1 to
    // 10.4 collapses to 10 and draws nothing, while 10.4 to 10.6 fills column 10.
    const int x0 = int(std::lround(std::min(p0.x, p1.x))), x1 = int(std::lround(std::max(p0.x, p1.x)));
    const int y0 = int(std::lround(H - std::max(p0.y, p1.y))),
              y1 = int(std::lround(H - std::min(p0.y, p1.y)));
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    // The rounded rows are turned back to y up because markUsed() flips them itself.
    markUsed(float(x0), H - float(y1), float(x1), H - float(y0));
    // Normal blending straight onto the offscreen surface: SDL's blended fill is slow (full-window
    // dimming layers behind every dialog). Render targets and windows keep SDL's own fill.
    if (m_surface && m_levels.size() == 1 && blendModeOf(blend) == BlendMode::Normal) {
        // blendFillArgb8888() writes into surface memory with no bounds check, so the area is cut
        // to the surface and the clip first.
        PixelRect area = PixelRect{x0, y0, x1, y1}.intersect(PixelRect{0, 0, m_surface->w, m_surface->h});
        if (!level().clips.empty()) {
            const Clip& c = level().clips.back();
            area = area.intersect(PixelRect{c.x0, c.y0, c.x1, c.y1});
        }
        ++m_drawCalls;
        if (area.empty() || color.a == 0) return;
        // SDL may still hold queued draws; run later, they would cover this rectangle.
        SDL_RenderFlush(m_renderer);  // earlier draws land first
        if (color.a == 255) {
            // Opaque: the blend leaves the colour itself.
            const SDL_Rect fill{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
            SDL_FillRect(m_surface, &fill, SDL_MapRGBA(m_surface->format, color.r, color.g, color.b, 255));
        } else {
            blendFillArgb8888(m_surface, area, color);
        }
        return;
    }
    SDL_SetRenderDrawBlendMode(m_renderer, sdlBlendMode(blend));
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    ++m_drawCalls;
    SDL_RenderFillRect(m_renderer, &r);
}

// Takes rect in rows from the top, with no flip from y up, and cuts it to the level. Returns null
// when nothing remains, after a refused push or when SDL cannot read.
Image* SdlRenderer::readPixels(const Rect& rect) {
    const Level& l = level();
    if (m_levels.size() > 1 && !l.sdlTexture) return nullptr;
    const int x0 = std::max(0, int(std::lround(rect.getMinX())));
    const int y0 = std::max(0, int(std::lround(rect.getMinY())));
    const int x1 = std::min(l.width, int(std::lround(rect.getMaxX())));
    const int y1 = std::min(l.height, int(std::lround(rect.getMaxY())));
    if (x1 <= x0 || y1 <= y0) return nullptr;
    ImageData data;
    data.width = x1 - x0;
    data.height = y1 - y0;
    data.rgba.resize(size_t(data.width) * data.height * 4);
    SDL_Rect r{x0, y0, data.width, data.height};
    // The pixel format is always named: format 0 means different things on different back ends.
    if (SDL_RenderReadPixels(m_renderer, &r, SDL_PIXELFORMAT_RGBA32, data.rgba.data(), data.width * 4) != 0) {
        log("SdlRenderer: cannot read pixels: %s", SDL_GetError());
        return nullptr;
    }
    Image* image = Image::create();
    image->initWithImageData(std::move(data));
    return image;
}

Texture2D* SdlRenderer::createTexture(const Image& image) {
    if (image.empty()) return nullptr;
    if (m_maxTextureSize > 0 &&
        (image.getWidth() > m_maxTextureSize || image.getHeight() > m_maxTextureSize)) {
        log("SdlRenderer: picture %dx%d is larger than the renderer's %d", image.getWidth(),
            image.getHeight(), m_maxTextureSize);
        return nullptr;
    }
    // ARGB8888: other formats fall onto a slow blitter in the software renderer.
    // Streaming on the software renderer: its pixels can then be read for derived copies.
    SDL_Texture* tex = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                         m_software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                         image.getWidth(), image.getHeight());
    if (!tex) {
        log("SdlRenderer: cannot make a texture: %s", SDL_GetError());
        return nullptr;
    }
    // A temporary copy holds the reordered channels; it can go once SDL_UpdateTexture() has taken
    // the pixels in.
    std::vector<uint32_t> argb(size_t(image.getWidth()) * image.getHeight());
    SDL_ConvertPixels(image.getWidth(), image.getHeight(), SDL_PIXELFORMAT_RGBA32, image.getData(),
                      image.getWidth() * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), image.getWidth() * 4);
    SDL_UpdateTexture(tex, nullptr, argb.data(), image.getWidth() * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    auto handle = std::make_unique<SdlTextureHandle>(tex, m_alive, image.getWidth(), image.getHeight());
    handle->analyse(image.getData());
    return Texture2D::createWithHandle(std::move(handle), image.getWidth(), image.getHeight(), false);
}

// Can be called in the middle of a frame: the push and pop at the end bind the earlier target and
// clip again and leave the reference count as it was.
Texture2D* SdlRenderer::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    if (m_maxTextureSize > 0 && (width > m_maxTextureSize || height > m_maxTextureSize)) {
        log("SdlRenderer: render target %dx%d is larger than the renderer's %d", width, height,
            m_maxTextureSize);
        return nullptr;
    }
    SDL_Texture* tex =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!tex) {
        log("SdlRenderer: cannot make a %dx%d render target: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    auto handle = std::make_unique<SdlTextureHandle>(tex, m_alive, width, height);
    // markUsed() ignores handles without this flag, so draws into the texture would go unrecorded.
    handle->target = true;
    Texture2D* texture = Texture2D::createWithHandle(std::move(handle), width, height, true);
    // A new target's pixels are undefined: start transparent.
    pushTarget(texture);
    // Going through clear() rather than straight to SDL also empties the used area and marks the
    // whole target stale.
    clear(Color4B(0, 0, 0, 0));
    popTarget();
    return texture;
}

}  // namespace engine
