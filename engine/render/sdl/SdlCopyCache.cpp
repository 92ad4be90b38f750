#include "engine/render/sdl/SdlCopyCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

const SdlTextureHandle::Derived* derivedCopy(SDL_Renderer* renderer, SdlTextureHandle& h,
                                             const PixelRect& src, int width, int height, const Color4B& mod,
                                             bool linear, unsigned long frame) {
    for (auto& d : h.derived)
        if (d.src.x0 == src.x0 && d.src.y0 == src.y0 && d.src.x1 == src.x1 && d.src.y1 == src.y1 &&
            d.width == width && d.height == height && d.mod == mod && d.linear == linear) {
            d.lastUse = frame;
            return &d;
        }
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect area{src.x0, src.y0, src.x1 - src.x0, src.y1 - src.y0};
    // Streaming textures of the software renderer lock onto their own pixels, unchanged.
    if (SDL_LockTexture(h.texture, &area, &pixels, &pitch) != 0) return nullptr;
    SDL_Surface* from =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, area.w, area.h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = from && to;
    if (ok) {
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        if (area.w == width && area.h == height)
            ok = SDL_BlitSurface(from, nullptr, to, nullptr) == 0;
        else if (linear)
            ok = SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
        else
            ok = SDL_SoftStretch(from, nullptr, to, nullptr) == 0;
    }
    SDL_UnlockTexture(h.texture);
    if (from) SDL_FreeSurface(from);
    SDL_Texture* tex = nullptr;
    bool opaque = true;
    RowSpans spans;
    if (ok) {
        const bool tint = !(mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to->pixels) + y * to->pitch);
            for (int x = 0; x < width; ++x) {
                uint32_t p = row[x];
                if (tint) {
                    const uint32_t a = ((p >> 24) * mod.a) / 255, r = (((p >> 16) & 255) * mod.r) / 255,
                                   g = (((p >> 8) & 255) * mod.g) / 255, b = ((p & 255) * mod.b) / 255;
                    p = (a << 24) | (r << 16) | (g << 8) | b;
                    row[x] = p;
                }
                opaque &= (p >> 24) == 255;
            }
            addRowSpans(
                width, [row](int x) { return int(row[x] >> 24); }, spans);
        }
        // Streaming: the renderer's own blended copy reads its pixels.
        tex =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (tex) SDL_UpdateTexture(tex, nullptr, to->pixels, to->pitch);
    }
    if (to) SDL_FreeSurface(to);
    if (!tex) return nullptr;
    // At most kMaxDerived copies and kMaxDerivedPixels pixels per picture (a fade makes a new copy
    // every frame): the least recently used go first.
    auto total = [&h] {
        size_t n = 0;
        for (const auto& d : h.derived) n += size_t(d.width) * size_t(d.height);
        return n;
    };
    while (!h.derived.empty() &&
           (h.derived.size() >= SdlTextureHandle::kMaxDerived ||
            total() + size_t(width) * size_t(height) > SdlRenderer::kMaxDerivedPixels)) {
        auto oldest = std::min_element(h.derived.begin(), h.derived.end(),
                                       [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        SDL_DestroyTexture(oldest->texture);
        h.derived.erase(oldest);
    }
    h.derived.push_back(
        SdlTextureHandle::Derived{src, width, height, mod, linear, tex, opaque, frame, std::move(spans)});
    return &h.derived.back();
}

bool makeTurnedCopy(SDL_Renderer* renderer, SdlTextureHandle::Turned& t, SDL_Texture* tex) {
    const int margin = 2;
    const int side = int(std::ceil(std::sqrt(t.dst.w * t.dst.w + t.dst.h * t.dst.h))) + 2 * margin;
    const int left = (side - int(std::ceil(t.dst.w))) / 2, top = (side - int(std::ceil(t.dst.h))) / 2;
    SDL_Texture* scratch =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side);
    if (!scratch) return false;
    std::vector<uint32_t> pixels(size_t(side) * size_t(side));
    bool ok = SDL_SetRenderTarget(renderer, scratch) == 0;
    if (ok) {
        SDL_RenderSetClipRect(renderer, nullptr);
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, r, g, b, a);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        const SDL_FRect at{float(left) + t.dst.x, float(top) + t.dst.y, t.dst.w, t.dst.h};
        ok = SDL_RenderCopyExF(renderer, tex, &t.src, &at, t.turn, nullptr,
                               static_cast<SDL_RendererFlip>(t.flip)) == 0 &&
             SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), side * 4) == 0;
    }
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_DestroyTexture(scratch);
    if (!ok) return false;
    SDL_Texture* out =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, side, side);
    if (!out) return false;
    SDL_UpdateTexture(out, nullptr, pixels.data(), side * 4);
    t.texture = out;
    t.width = t.height = side;
    t.left = left;
    t.top = top;
    return true;
}

}  // namespace engine
