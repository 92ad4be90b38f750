// The SDL back end's textured draws: a picture's part placed, turned, scaled and tinted; onto the
// offscreen surface through this back end's own loops and kept copies where they apply.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Texture2D.h"
#include "engine/render/sdl/SdlBlendMode.h"
#include "engine/render/sdl/SdlCopyCache.h"
#include "engine/render/sdl/SdlPixelLoops.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/SdlTextureHandle.h"

namespace engine {

void SdlRenderer::drawTexture(Texture2D* texture, const Rect& textureRect, const Size& size,
                              const AffineTransform& transform, const Color4B& color, const BlendFunc& blend,
                              bool flipX, bool flipY) {
    const BlendMode mode = blendModeOf(blend);
    if (clippedAway() || (color.a == 0 && mode != BlendMode::Replace)) return;
    SDL_Texture* tex = sdlTextureOf(texture);
    if (!tex || size.width == 0 || size.height == 0) return;
    if (textureRect.size.width <= 0 || textureRect.size.height <= 0) return;
    if (m_levels.size() > 1 && level().sdlTexture == tex) return;  // a target cannot draw itself
    auto* handle = static_cast<SdlTextureHandle*>(texture->getHandle());

    // Keep only the part of the rectangle inside the texture, in whole texels.
    PixelRect src{int(std::lround(textureRect.getMinX())), int(std::lround(textureRect.getMinY())),
                  int(std::lround(textureRect.getMaxX())), int(std::lround(textureRect.getMaxY()))};
    src = src.intersect(PixelRect{0, 0, texture->getPixelsWide(), texture->getPixelsHigh()});
    // Wholly outside (the intersection is then inverted, not just empty): nothing to read.
    if (src.empty()) return;
    // Transparent margins add nothing to a normal or additive blend: leave them out.
    if (mode == BlendMode::Normal || mode == BlendMode::Add) src = handle->visiblePart(src);
    if (src.empty()) return;
    // The kept part's place in the quad: x from its left edge, y (up) from its bottom edge. Flips
    // mirror the picture inside the quad, so they mirror the kept part's place too.
    const float kx = size.width / textureRect.size.width, ky = size.height / textureRect.size.height;
    float lx = (float(src.x0) - textureRect.getMinX()) * kx;
    float ly = (textureRect.getMaxY() - float(src.y1)) * ky;
    const float lw = float(src.x1 - src.x0) * kx, lh = float(src.y1 - src.y0) * ky;
    if (flipX) lx = size.width - lx - lw;
    if (flipY) ly = size.height - ly - lh;
    const AffineTransform part = transform.concat(AffineTransform::translation(lx, ly));

    // An opaque, untinted picture blends to itself: a plain copy is about eight times cheaper.
    SDL_BlendMode sdlMode = sdlBlendMode(blend);
    const bool plain = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    if (mode == BlendMode::Normal && plain && handle->isOpaque(src)) sdlMode = SDL_BLENDMODE_NONE;
    markUsed(part, Size(lw, lh));
    // A target's copy is read back with the window as the renderer's target: only onto the window.
    const bool derivable = m_software && (!handle->target || (m_surface && m_levels.size() == 1)) &&
                           (mode == BlendMode::Normal || mode == BlendMode::Add);
    drawCopy(texture, tex, Rect(float(src.x0), float(src.y0), float(src.x1 - src.x0), float(src.y1 - src.y0)),
             Size(lw, lh), part, flipX, flipY, color, sdlMode, derivable);
}

void SdlRenderer::drawTextureUnder(const TextureQuad& quad, const TextureQuad& next) {
    m_cover = Cover{};
    // The next quad's own copy must stay where it is while this one draws: not the same texture.
    if (m_software && m_surface && m_levels.size() == 1 && next.texture && next.texture != quad.texture) {
        const unsigned calls = m_drawCalls;
        m_findingCover = true;
        drawTexture(next.texture, next.textureRect, next.size, next.transform, next.color, next.blend,
                    next.flipX, next.flipY);
        m_findingCover = false;
        m_drawCalls = calls;
    }
    drawTexture(quad.texture, quad.textureRect, quad.size, quad.transform, quad.color, quad.blend, quad.flipX,
                quad.flipY);
    m_cover = Cover{};
}

void SdlRenderer::offerTargetPixels(Texture2D* target, std::shared_ptr<const ImageData> pixels) {
    auto* handle = target ? static_cast<SdlTextureHandle*>(target->getHandle()) : nullptr;
    if (!m_software || !handle || !handle->target || !pixels || pixels->width != handle->width ||
        pixels->height != handle->height || pixels->rgba.size() != size_t(pixels->width) * pixels->height * 4)
        return;
    handle->offered = std::move(pixels);
    handle->offeredGeneration = handle->generation;
}

bool SdlRenderer::prepareScaledCopy(Texture2D* target, const Rect& textureRect, const Size& size,
                                    const AffineTransform& transform) {
    auto* handle = target ? static_cast<SdlTextureHandle*>(target->getHandle()) : nullptr;
    if (!m_software || !handle || !handle->target || textureRect.size.width <= 0 ||
        textureRect.size.height <= 0)
        return false;
    // The part a normal blend reads and the window pixels it lands on, as drawTexture and
    // drawCopy find them for an unturned draw.
    PixelRect src{int(std::lround(textureRect.getMinX())), int(std::lround(textureRect.getMinY())),
                  int(std::lround(textureRect.getMaxX())), int(std::lround(textureRect.getMaxY()))};
    src = src.intersect(PixelRect{0, 0, target->getPixelsWide(), target->getPixelsHigh()});
    if (src.empty()) return false;
    src = handle->visiblePart(src);
    if (src.empty()) return false;
    const float kx = size.width / textureRect.size.width, ky = size.height / textureRect.size.height;
    const float lx = (float(src.x0) - textureRect.getMinX()) * kx;
    const float ly = (textureRect.getMaxY() - float(src.y1)) * ky;
    const float lw = float(src.x1 - src.x0) * kx, lh = float(src.y1 - src.y0) * ky;
    const AffineTransform t = transform.concat(AffineTransform::translation(lx, ly));
    if (std::fabs(t.b) > 1e-6f || std::fabs(t.c) > 1e-6f || t.a <= 0 || t.d <= 0) return false;
    const float H = float(m_levels.front().height);
    const Vec2 centre = t.apply(Vec2(lw * 0.5f, lh * 0.5f));
    const float det = t.a * t.d - t.b * t.c;
    const float sx = std::sqrt(t.a * t.a + t.b * t.b), sy = std::fabs(det / sx);
    const float cx = centre.x, cy = H - centre.y, w = sx * lw, h = sy * lh;
    const int x0 = int(std::lround(cx - w * 0.5f)), y0 = int(std::lround(cy - h * 0.5f));
    const int width = int(std::lround(cx + w * 0.5f)) - x0, height = int(std::lround(cy + h * 0.5f)) - y0;
    if (width <= 0 || height <= 0 || size_t(width) * size_t(height) > kMaxDerivedPixels) return false;
    return prepareTargetCopy(m_renderer, *handle, src, width, height, target->isLinearFilter(), m_frame);
}

void SdlRenderer::drawCopy(Texture2D* texture, SDL_Texture* tex, const Rect& src, const Size& size,
                           const AffineTransform& t, bool flipX, bool flipY, const Color4B& color,
                           int sdlBlendMode, bool derivable) {
    auto* handle = static_cast<SdlTextureHandle*>(texture->getHandle());
    const float H = float(level().height);
    // Picture space (x right, y down, in quad units) to SDL pixels: linear part [[a, -c], [-b, d]].
    const float c1x = t.a, c1y = -t.b;  // image of the picture's x axis
    const float sx = std::sqrt(c1x * c1x + c1y * c1y);
    const float det = t.a * t.d - t.b * t.c;
    if (sx < 1e-6f || std::fabs(det) < 1e-9f) return;
    const float sy = det / sx;  // negative: the picture is mirrored vertically
    const float angle = std::atan2(c1y, c1x) * 180.0f / float(M_PI);
    const Vec2 centre = t.apply(Vec2(size.width * 0.5f, size.height * 0.5f));
    const float cx = centre.x, cy = H - centre.y;
    const float w = sx * size.width, h = std::fabs(sy) * size.height;
    bool mirrorX = flipX, mirrorY = flipY != (sy < 0);
    float turn = angle;
    // A half turn is both mirrors: cheaper than a rotation on the software renderer.
    if (std::fabs(std::fabs(turn) - 180.0f) < 0.01f) {
        turn = 0;
        mirrorX = !mirrorX;
        mirrorY = !mirrorY;
    }
    int flip = SDL_FLIP_NONE;
    if (mirrorX) flip |= SDL_FLIP_HORIZONTAL;
    if (mirrorY) flip |= SDL_FLIP_VERTICAL;

    SDL_Rect srcRect{int(std::lround(src.getMinX())), int(std::lround(src.getMinY())), 0, 0};
    srcRect.w = int(std::lround(src.getMaxX())) - srcRect.x;
    srcRect.h = int(std::lround(src.getMaxY())) - srcRect.y;
    if (srcRect.w <= 0 || srcRect.h <= 0) return;
    ++m_drawCalls;
    const auto mode = static_cast<SDL_BlendMode>(sdlBlendMode);
    auto copyWithMods = [&]() {
        SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex, color.a);
        SDL_SetTextureBlendMode(tex, mode);
    };
    if (std::fabs(turn) < 0.01f) {
        // Snap the edges (not origin and size separately) so that neighbouring quads such as the
        // slices of a scale-9 sprite meet without gaps.
        SDL_Rect dst;
        dst.x = int(std::lround(cx - w * 0.5f));
        dst.y = int(std::lround(cy - h * 0.5f));
        dst.w = int(std::lround(cx + w * 0.5f)) - dst.x;
        dst.h = int(std::lround(cy + h * 0.5f)) - dst.y;
        if (dst.w <= 0 || dst.h <= 0) return;
        const bool tinted = !(color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255);
        const bool scaled = dst.w != srcRect.w || dst.h != srcRect.h;
        // Unscaled normal blends onto the offscreen surface, tinted or not, need no derived copy.
        if (m_findingCover) {
            // Untinted onto the surface, the picture's opaque spans are copied as they are.
            if (!scaled && mode == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE && !handle->target && !tinted)
                m_cover = Cover{&handle->spans, srcRect.y, srcRect.x, dst.x, dst.y, dst.w, dst.h};
            if (!scaled) return;
        }
        if (!scaled && mode == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE && m_software &&
            !handle->target && blendOntoSurface(tex, srcRect, dst, color, &handle->spans))
            return;
        if (!scaled && mode == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE && m_software && m_surface &&
            m_levels.size() == 1 && handle->target &&
            blendTargetOntoSurface(*handle, tex, srcRect, dst, color))
            return;
        // A target's copy only where it is known to give SDL's pixels: blended, unmirrored.
        const bool targetCopyFits = !handle->target || (mode == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE);
        if (derivable && targetCopyFits && (tinted || scaled) &&
            size_t(dst.w) * size_t(dst.h) <= kMaxDerivedPixels) {
            const PixelRect part{srcRect.x, srcRect.y, srcRect.x + srcRect.w, srcRect.y + srcRect.h};
            // Onto the offscreen surface the tint is applied while blending, so that a fading picture
            // keeps one scaled copy (the same pixels: the copy is scaled first, then tinted).
            const bool direct =
                m_surface && m_levels.size() == 1 && mode == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE;
            // A target's copy is untinted and blended by SDL as the target itself would be: the
            // pixels of SDL's direct scaled draw, which scales first and then blends.
            const bool untinted = direct || handle->target;
            const auto* d =
                derivedCopy(m_renderer, *handle, part, dst.w, dst.h, untinted ? Color4B::WHITE : color,
                            texture->isLinearFilter(), m_frame);
            if (handle->target) applyClip();  // a target's copy may have been read back just now
            if (d) {
                // What is still to be multiplied in: the tint when it is not in the copy.
                const Color4B left = untinted ? color : Color4B::WHITE;
                const bool plainCopy = d->opaque && mode == SDL_BLENDMODE_BLEND && left == Color4B::WHITE;
                if (m_findingCover) {
                    // Blended untinted or copied plain, unmirrored: the copy's opaque spans land as they are.
                    if (direct && !handle->target && left == Color4B::WHITE && !tinted)
                        m_cover = Cover{&d->spans, 0, 0, dst.x, dst.y, dst.w, dst.h};
                    return;
                }
                if (!plainCopy && direct && !handle->target &&
                    blendOntoSurface(d->texture, SDL_Rect{0, 0, dst.w, dst.h}, dst, left, &d->spans))
                    return;
                SDL_SetTextureColorMod(d->texture, left.r, left.g, left.b);
                SDL_SetTextureAlphaMod(d->texture, left.a);
                SDL_SetTextureBlendMode(d->texture, plainCopy ? SDL_BLENDMODE_NONE : mode);
                if (flip == SDL_FLIP_NONE)
                    SDL_RenderCopy(m_renderer, d->texture, nullptr, &dst);
                else
                    SDL_RenderCopyEx(m_renderer, d->texture, nullptr, &dst, 0.0, nullptr,
                                     static_cast<SDL_RendererFlip>(flip));
                return;
            }
        }
        if (m_findingCover) return;
        copyWithMods();
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopy(m_renderer, tex, &srcRect, &dst);
        else
            SDL_RenderCopyEx(m_renderer, tex, &srcRect, &dst, 0.0, nullptr,
                             static_cast<SDL_RendererFlip>(flip));
        return;
    }
    if (m_findingCover) return;
    SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
    if (mode == SDL_BLENDMODE_BLEND && m_software && m_surface && m_levels.size() == 1 && !handle->target &&
        drawTurnedCopy(*handle, tex, srcRect, dst, turn, flip, color))
        return;
    copyWithMods();
    SDL_RenderCopyExF(m_renderer, tex, &srcRect, &dst, turn, nullptr, static_cast<SDL_RendererFlip>(flip));
}

bool SdlRenderer::drawTurnedCopy(TextureHandle& textureHandle, SDL_Texture* tex, const SDL_Rect& src,
                                 const SDL_FRect& dst, float turn, int flip, const Color4B& color) {
    auto& h = static_cast<SdlTextureHandle&>(textureHandle);
    // SDL places a turned copy by the whole pixel its corner truncates to; below zero truncation is
    // not the floor, and the copy would land a pixel off.
    if (dst.x < 0 || dst.y < 0) return false;
    const float wholeX = std::floor(dst.x), wholeY = std::floor(dst.y);
    const SDL_FRect key{dst.x - wholeX, dst.y - wholeY, dst.w, dst.h};
    SdlTextureHandle::Turned* found = nullptr;
    for (auto& t : h.turned)
        if (t.src.x == src.x && t.src.y == src.y && t.src.w == src.w && t.src.h == src.h &&
            t.dst.x == key.x && t.dst.y == key.y && t.dst.w == key.w && t.dst.h == key.h && t.turn == turn &&
            t.flip == flip) {
            found = &t;
            break;
        }
    if (!found) {
        if (h.turned.size() >= SdlTextureHandle::kMaxTurned) {
            auto oldest =
                std::min_element(h.turned.begin(), h.turned.end(),
                                 [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
            if (oldest->texture) SDL_DestroyTexture(oldest->texture);
            h.turned.erase(oldest);
        }
        h.turned.push_back(SdlTextureHandle::Turned{src, key, turn, flip, nullptr, 0, 0, 0, 0, m_frame});
        return false;
    }
    if (!found->texture) {
        if (found->lastUse == m_frame) return false;  // drawn twice in one frame: not yet
        found->lastUse = m_frame;
        const bool made = makeTurnedCopy(m_renderer, *found, tex);
        applyClip();
        if (!made) return false;
    }
    found->lastUse = m_frame;
    const SDL_Rect whole{0, 0, found->width, found->height};
    const SDL_Rect at{int(wholeX) - found->left, int(wholeY) - found->top, found->width, found->height};
    // Colour and opacity go in while blending, as SDL's own turned draw does (one rounding).
    return blendOntoSurface(found->texture, whole, at, color);
}

bool SdlRenderer::blendOntoSurface(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst,
                                   const Color4B& mod, const RowSpans* spans, const uint32_t* buffer,
                                   int bufferPitch) {
    if (!m_surface || m_levels.size() != 1 || src.w != dst.w || src.h != dst.h) return false;
    PixelRect area = PixelRect{dst.x, dst.y, dst.x + dst.w, dst.y + dst.h}.intersect(
        PixelRect{0, 0, m_surface->w, m_surface->h});
    if (!level().clips.empty()) {
        const Clip& c = level().clips.back();
        area = area.intersect(PixelRect{c.x0, c.y0, c.x1, c.y1});
    }
    if (area.empty()) return true;
    const SDL_Rect from{src.x + (area.x0 - dst.x), src.y + (area.y0 - dst.y), area.x1 - area.x0,
                        area.y1 - area.y0};
    void* pixels = nullptr;
    int pitch = 0;
    if (buffer) {
        pixels = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(buffer)) +
                 size_t(from.y) * bufferPitch + size_t(from.x) * 4;
        pitch = bufferPitch;
    } else if (SDL_LockTexture(tex, &from, &pixels, &pitch) != 0) {
        // Streaming textures of the software renderer lock onto their own pixels.
        return false;
    }
    SDL_RenderFlush(m_renderer);  // earlier draws land first
    // An untinted picture's opaque spans blend to themselves and its clear ones leave the window as
    // it is: copied and skipped, they cost a quarter of the blend and nothing.
    const bool useSpans = spans && mod == Color4B::WHITE;
    // Row pixels xa..xb of one row (row: the picture's row for its spans).
    auto blendPart = [&](uint32_t* out, const uint32_t* in, size_t row, int xa, int xb) {
        int x = xa;  // blended up to here, in row pixels
        if (useSpans && row + 1 < spans->start.size()) {
            for (uint32_t i = spans->start[row]; i < spans->start[row + 1]; ++i) {
                const Span& span = spans->spans[i];
                const int a = std::clamp(span.x0 - from.x, x, xb), b = std::clamp(span.x1 - from.x, a, xb);
                if (b <= a) continue;
                blendRowArgb8888(out + x, in + x, a - x, mod);
                if (span.opaque) std::memcpy(out + a, in + a, size_t(b - a) * 4);
                x = b;
            }
        }
        blendRowArgb8888(out + x, in + x, xb - x, mod);
    };
    const Cover cover = buffer ? Cover{} : m_cover;
    for (int y = 0; y < from.h; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m_surface->pixels) +
                                                    size_t(area.y0 + y) * m_surface->pitch) +
                        area.x0;
        const auto* in =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + size_t(y) * pitch);
        const size_t row = size_t(from.y + y);
        // The next draw's opaque spans on this window row are left out: it writes them over.
        const int coverRow = area.y0 + y - cover.dstY;
        const size_t coverAt = size_t(cover.row0 + coverRow);
        if (!cover.spans || coverRow < 0 || coverRow >= cover.dstH ||
            coverAt + 1 >= cover.spans->start.size()) {
            blendPart(out, in, row, 0, from.w);
            continue;
        }
        int x = 0;
        for (uint32_t i = cover.spans->start[coverAt]; i < cover.spans->start[coverAt + 1]; ++i) {
            const Span& span = cover.spans->spans[i];
            if (!span.opaque) continue;
            const int a = std::clamp(cover.dstX + span.x0 - cover.x0 - area.x0, x, from.w),
                      b = std::clamp(cover.dstX + span.x1 - cover.x0 - area.x0, a, from.w);
            if (b <= a) continue;
            blendPart(out, in, row, x, a);
            x = b;
        }
        blendPart(out, in, row, x, from.w);
    }
    if (!buffer) SDL_UnlockTexture(tex);
    return true;
}

bool SdlRenderer::blendTargetOntoSurface(TextureHandle& textureHandle, SDL_Texture* tex, const SDL_Rect& src,
                                         const SDL_Rect& dst, const Color4B& mod) {
    auto& h = static_cast<SdlTextureHandle&>(textureHandle);
    const PixelRect want{src.x, src.y, src.x + src.w, src.y + src.h};
    SdlTextureHandle::Mirror& m = h.mirror;
    if (want.empty()) return true;
    if (m.area.empty() || want.x0 < m.area.x0 || want.y0 < m.area.y0 || want.x1 > m.area.x1 ||
        want.y1 > m.area.y1) {
        // Grown with a margin, so that a stroke spreading over the sheet does not read it all back
        // at every frame; the whole new area is read again.
        constexpr int kMargin = 64;
        const PixelRect grown = m.area.unite(want);
        m.area = PixelRect{grown.x0 - kMargin, grown.y0 - kMargin, grown.x1 + kMargin, grown.y1 + kMargin}
                     .intersect(PixelRect{0, 0, h.width, h.height});
        m.pixels.assign(size_t(m.area.x1 - m.area.x0) * size_t(m.area.y1 - m.area.y0), 0);
        h.stale = m.area;
    }
    const int pitch = (m.area.x1 - m.area.x0) * 4;
    const PixelRect read = h.stale.intersect(m.area);
    if (!read.empty()) {
        const SDL_Rect rect{read.x0, read.y0, read.x1 - read.x0, read.y1 - read.y0};
        uint32_t* at = m.pixels.data() + size_t(read.y0 - m.area.y0) * size_t(m.area.x1 - m.area.x0) +
                       size_t(read.x0 - m.area.x0);
        const bool ok = SDL_SetRenderTarget(m_renderer, tex) == 0 &&
                        SDL_RenderReadPixels(m_renderer, &rect, SDL_PIXELFORMAT_ARGB8888, at, pitch) == 0;
        SDL_SetRenderTarget(m_renderer, nullptr);
        applyClip();
        if (!ok) {
            m.area = PixelRect{};
            m.pixels.clear();
            return false;
        }
        // Ink is mostly opaque or clear: the rows read again get their spans anew.
        const int width = m.area.x1 - m.area.x0;
        m.rows.resize(size_t(m.area.y1 - m.area.y0));
        for (int y = read.y0; y < read.y1; ++y) {
            const uint32_t* row = m.pixels.data() + size_t(y - m.area.y0) * size_t(width);
            RowSpans one;
            addRowSpans(
                width, [row](int x) { return int(row[x] >> 24); }, one);
            m.rows[size_t(y - m.area.y0)] = std::move(one.spans);
        }
        m.spans.start.assign(1, 0);
        m.spans.spans.clear();
        for (const auto& row : m.rows) {
            m.spans.spans.insert(m.spans.spans.end(), row.begin(), row.end());
            m.spans.start.push_back(uint32_t(m.spans.spans.size()));
        }
    }
    h.stale = PixelRect{};
    const SDL_Rect inMirror{src.x - m.area.x0, src.y - m.area.y0, src.w, src.h};
    return blendOntoSurface(nullptr, inMirror, dst, mod, &m.spans, m.pixels.data(), pitch);
}

}  // namespace engine
