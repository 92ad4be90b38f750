#include "engine/render/sdl/SdlCopyCache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <vector>

#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

namespace {

// The pixels of a picture's part (ARGB8888 rows of `pitch` bytes) scaled to width x height with
// SDL's own stretch and multiplied by mod, with where the result is opaque or clear. Touches no
// renderer: a worker may run it.
SdlTextureHandle::Scaled scaleAndTint(const void* pixels, int pitch, int w, int h, int width, int height,
                                      const Color4B& mod, bool linear) {
    SdlTextureHandle::Scaled out;
    out.pixels.resize(size_t(width) * size_t(height));
    // Both surfaces wrap existing memory, so the scaled result lands directly in out.pixels and
    // freeing the surfaces leaves the pixels in place.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), w, h, 32, pitch,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.pixels.data(), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_ARGB8888);
    bool ok = from && to;
    if (ok) {
        // Without this the blit could blend by alpha onto the destination instead of copying the
        // alpha through.
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        if (w == width && h == height)
            ok = SDL_BlitSurface(from, nullptr, to, nullptr) == 0;
        else if (linear)
            ok = SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
        else
            ok = SDL_SoftStretch(from, nullptr, to, nullptr) == 0;
    }
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    if (!ok) return out;
    const bool tint = !(mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = out.pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            if (tint) {
                // Each channel is multiplied and rounded down: alpha 200 with mod.a 128 gives 100.
                const uint32_t a = ((p >> 24) * mod.a) / 255, r = (((p >> 16) & 255) * mod.r) / 255,
                               g = (((p >> 8) & 255) * mod.g) / 255, b = ((p & 255) * mod.b) / 255;
                p = (a << 24) | (r << 16) | (g << 8) | b;
                row[x] = p;
            }
            out.opaque &= (p >> 24) == 255;
        }
        // Spans and the opaque flag come from the tinted alpha, so a mod.a below 255 leaves no
        // pixel opaque.
        addRowSpans(
            width, [row](int x) { return int(row[x] >> 24); }, out.spans);
    }
    out.ok = true;
    return out;
}

// Keeps a made copy with the picture: at most kMaxDerived copies and kMaxDerivedPixels pixels per
// picture (a fade makes a new copy every frame), the least recently used go first.
const SdlTextureHandle::Derived* keepCopy(SDL_Renderer* renderer, SdlTextureHandle& h, const PixelRect& src,
                                          int width, int height, const Color4B& mod, bool linear,
                                          unsigned long frame, SdlTextureHandle::Scaled&& made) {
    if (!made.ok) return nullptr;
    // Streaming: the renderer's own blended copy reads its pixels.
    SDL_Texture* tex =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!tex) return nullptr;
    SDL_UpdateTexture(tex, nullptr, made.pixels.data(), width * 4);
    auto total = [&h] {
        size_t n = 0;
        for (const auto& d : h.derived) n += size_t(d.width) * size_t(d.height);
        return n;
    };
    // Room is made before the new copy is added. The loop also ends when the list is empty, so a
    // copy that alone exceeds the pixel limit is still kept, as the only one.
    while (!h.derived.empty() &&
           (h.derived.size() >= SdlTextureHandle::kMaxDerived ||
            total() + size_t(width) * size_t(height) > SdlRenderer::kMaxDerivedPixels)) {
        // lastUse holds a frame number; among copies last used in the same frame the earliest in
        // the list goes.
        auto oldest = std::min_element(h.derived.begin(), h.derived.end(),
                                       [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        SDL_DestroyTexture(oldest->texture);
        h.derived.erase(oldest);
    }
    h.derived.push_back(SdlTextureHandle::Derived{src, width, height, mod, linear, tex, made.opaque, frame,
                                                  std::move(made.spans), h.generation});
    return &h.derived.back();
}

bool sameCopy(const PixelRect& a, int aw, int ah, const Color4B& amod, bool alinear, const PixelRect& b,
              int bw, int bh, const Color4B& bmod, bool blinear) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && aw == bw && ah == bh &&
           amod == bmod && alinear == blinear;
}

// A render target's copy: its pixels read back as they are (ARGB8888, alpha too), what SDL scales
// when it draws the target directly, then scaled on a worker. nullptr until it is ready.
const SdlTextureHandle::Derived* targetCopy(SDL_Renderer* renderer, SdlTextureHandle& h, const PixelRect& src,
                                            int width, int height, const Color4B& mod, bool linear,
                                            unsigned long frame) {
    if (h.pending && h.pending->generation != h.generation && !h.pending->scaled.valid())
        h.pending.reset();  // drawn into while being read: start again
    if (h.pending && !h.pending->scaled.valid()) {
        auto& p = *h.pending;
        if (p.lastRead == frame) return nullptr;
        constexpr int kBandRows = 160;
        const int w = p.src.x1 - p.src.x0, rows = std::min(kBandRows, (p.src.y1 - p.src.y0) - p.rowsRead);
        const SDL_Rect band{p.src.x0, p.src.y0 + p.rowsRead, w, rows};
        const bool got = SDL_SetRenderTarget(renderer, h.texture) == 0 &&
                         SDL_RenderReadPixels(renderer, &band, SDL_PIXELFORMAT_ARGB8888,
                                              p.read.get() + size_t(p.rowsRead) * size_t(w), w * 4) == 0;
        SDL_SetRenderTarget(renderer, nullptr);
        if (!got) {
            h.pending.reset();
            return nullptr;
        }
        p.rowsRead += rows;
        p.lastRead = frame;
        if (p.rowsRead == p.src.y1 - p.src.y0)
            p.scaled = std::async(std::launch::async, [&p, w] {
                return scaleAndTint(p.read.get(), w * 4, w, p.src.y1 - p.src.y0, p.width, p.height, p.mod,
                                    p.linear);
            });
        return nullptr;
    }
    if (h.pending) {
        auto& p = *h.pending;
        if (p.scaled.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
        SdlTextureHandle::Scaled made = p.scaled.get();
        const bool current = p.generation == h.generation;
        const PixelRect psrc = p.src;
        const int pw = p.width, ph = p.height;
        const Color4B pmod = p.mod;
        const bool plinear = p.linear;
        h.pending.reset();
        if (current) {
            const auto* d = keepCopy(renderer, h, psrc, pw, ph, pmod, plinear, frame, std::move(made));
            if (d && sameCopy(psrc, pw, ph, pmod, plinear, src, width, height, mod, linear)) return d;
        }
        return nullptr;
    }
    // Pixels handed over for what the target holds now need no reading back nor settling.
    prepareTargetCopy(renderer, h, src, width, height, linear, frame);
    if (h.pending) return nullptr;
    // Only a target left as it was since the previous frame's draw of it gets a copy.
    const bool settled = h.askedGeneration == h.generation && h.askedFrame != frame;
    h.askedGeneration = h.generation;
    h.askedFrame = frame;
    if (!settled) return nullptr;
    auto pending = std::make_unique<SdlTextureHandle::Pending>();
    pending->src = src;
    pending->width = width;
    pending->height = height;
    pending->mod = mod;
    pending->linear = linear;
    pending->generation = h.generation;
    pending->read.reset(new uint32_t[size_t(src.x1 - src.x0) * size_t(src.y1 - src.y0)]);
    h.pending = std::move(pending);
    return nullptr;
}

}  // namespace

bool prepareTargetCopy(SDL_Renderer* renderer, SdlTextureHandle& h, const PixelRect& src, int width,
                       int height, bool linear, unsigned long frame) {
    if (!h.target || src.empty() || width <= 0 || height <= 0) return false;
    for (const auto& d : h.derived)
        if (d.generation == h.generation &&
            sameCopy(d.src, d.width, d.height, d.mod, d.linear, src, width, height, Color4B::WHITE, linear))
            return true;
    if (h.pending) {
        // Made from what was handed over: taken into the kept copies once the worker is done.
        SdlTextureHandle::Pending& p = *h.pending;
        if (!p.scaled.valid() || p.generation != h.generation ||
            !sameCopy(p.src, p.width, p.height, p.mod, p.linear, src, width, height, Color4B::WHITE,
                      linear) ||
            p.scaled.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        SdlTextureHandle::Scaled made = p.scaled.get();
        h.pending.reset();
        return keepCopy(renderer, h, src, width, height, Color4B::WHITE, linear, frame, std::move(made)) !=
               nullptr;
    }
    if (!h.offered || h.offeredGeneration != h.generation) return false;
    const ImageData& image = *h.offered;
    if (image.width != h.width || image.height != h.height || src.x0 < 0 || src.y0 < 0 ||
        src.x1 > image.width || src.y1 > image.height)
        return false;
    auto pending = std::make_unique<SdlTextureHandle::Pending>();
    pending->src = src;
    pending->width = width;
    pending->height = height;
    pending->mod = Color4B::WHITE;
    pending->linear = linear;
    pending->generation = h.generation;
    const int w = src.x1 - src.x0, rows = src.y1 - src.y0;
    pending->read.reset(new uint32_t[size_t(w) * size_t(rows)]);
    pending->rowsRead = rows;
    SdlTextureHandle::Pending& p = *pending;
    // The worker turns the offered RGBA into the ARGB that reading the target back gives (the
    // same channels, reordered), then scales it as a read-back part would be.
    p.scaled = std::async(std::launch::async, [&p, pixels = h.offered, w, rows]() mutable {
        for (int y = 0; y < rows; ++y) {
            const uint8_t* from =
                pixels->rgba.data() + (size_t(p.src.y0 + y) * size_t(pixels->width) + size_t(p.src.x0)) * 4;
            uint32_t* to = p.read.get() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x, from += 4)
                to[x] = (uint32_t(from[3]) << 24) | (uint32_t(from[0]) << 16) | (uint32_t(from[1]) << 8) |
                        from[2];
        }
        SdlTextureHandle::Scaled made =
            scaleAndTint(p.read.get(), w * 4, w, rows, p.width, p.height, p.mod, p.linear);
        // Freed here rather than by the frame that takes the copy: handing back a window-size
        // picture's pages costs that frame milliseconds.
        pixels.reset();
        p.read.reset();
        return made;
    });
    h.pending = std::move(pending);
    // Made once: the pixels go with the copy.
    h.offered.reset();
    return false;
}

const SdlTextureHandle::Derived* derivedCopy(SDL_Renderer* renderer, SdlTextureHandle& h,
                                             const PixelRect& src, int width, int height, const Color4B& mod,
                                             bool linear, unsigned long frame) {
    // A target's copies of pixels it no longer holds are of no use again.
    if (h.target) {
        for (auto it = h.derived.begin(); it != h.derived.end();) {
            if (it->generation != h.generation) {
                SDL_DestroyTexture(it->texture);
                it = h.derived.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& d : h.derived)
        if (sameCopy(d.src, d.width, d.height, d.mod, d.linear, src, width, height, mod, linear)) {
            // Marks the copy as recently used, which puts it behind older ones for eviction in
            // keepCopy.
            d.lastUse = frame;
            return &d;
        }
    // SDL locks only streaming textures, so a target's pixels have to be read back through the
    // renderer.
    if (h.target) return targetCopy(renderer, h, src, width, height, mod, linear, frame);
    void* pixels = nullptr;
    int pitch = 0;
    // x1 and y1 lie just outside the part: x from 10 to 42 is 32 pixels wide.
    const SDL_Rect area{src.x0, src.y0, src.x1 - src.x0, src.y1 - src.y0};
    // Streaming textures of the software renderer lock onto their own pixels, unchanged.
    if (SDL_LockTexture(h.texture, &area, &pixels, &pitch) != 0) return nullptr;
    // Scaled at once and not on a worker, because the locked pixels may be used only until the
    // unlock.
    SdlTextureHandle::Scaled made = scaleAndTint(pixels, pitch, area.w, area.h, width, height, mod, linear);
    SDL_UnlockTexture(h.texture);
    // The returned pointer leads into h.derived, and a later call for this handle may evict that
    // entry.
    return keepCopy(renderer, h, src, width, height, mod, linear, frame, std::move(made));
}

bool makeTurnedCopy(SDL_Renderer* renderer, SdlTextureHandle::Turned& t, SDL_Texture* tex) {
    const int margin = 2;
    // The diagonal bounds the picture at any angle. For 30 x 40 it is 50, so side is 54 with the
    // margins, left is 12 and top is 7.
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
        // The clear needs a transparent draw colour, so the caller's colour is saved and put back.
        SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, r, g, b, a);
        // Neutral modulation and no blending make the scratch receive the picture's own colours
        // and alpha. These settings stay on tex afterwards, so a later draw of it must set its
        // own.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        // Adding t.dst.x and t.dst.y keeps a fractional position: an x of 0.5 with left 12 draws
        // at 12.5.
        const SDL_FRect at{float(left) + t.dst.x, float(top) + t.dst.y, t.dst.w, t.dst.h};
        ok = SDL_RenderCopyExF(renderer, tex, &t.src, &at, t.turn, nullptr,
                               static_cast<SDL_RendererFlip>(t.flip)) == 0 &&
             SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), side * 4) == 0;
    }
    // Also done after a failure, so the scratch texture is no longer bound when it is destroyed.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_DestroyTexture(scratch);
    if (!ok) return false;
    SDL_Texture* out =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, side, side);
    if (!out) return false;
    SDL_UpdateTexture(out, nullptr, pixels.data(), side * 4);
    // t is written only once everything has succeeded; a false result leaves it as it was. left
    // and top record where the unturned picture's box sits inside the square.
    t.texture = out;
    t.width = t.height = side;
    t.left = left;
    t.top = top;
    return true;
}

}  // namespace engine
