// SDL2 2.26 rendering. Steps around the software renderer's defects: axis-aligned quads are sent as
// 0,1,3,1,2,3 (other index orders turn into a blended fill and stop wiping), sprites go through
// SDL_RenderCopyEx (textured geometry overflows on large pictures), colour and opacity go into the
// vertices (texture colour mods do not reach geometry), read-back always names its pixel format.
// On the offscreen surface, with no render target pushed, blended solid rectangles and unscaled
// normal-blended copies are drawn by this file's own loops with SDL's own arithmetic (SDL's
// software fills and blended copies divide or branch per pixel: a full-window dimming layer took
// 15-17 ms at 2048x1536); render targets and windows keep SDL's calls.
#include "engine/render/sdl/SdlRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/CanvasFit.h"

namespace engine {

namespace {

using Span = SdlRenderer::Span;
using RowSpans = SdlRenderer::RowSpans;

// Appends the spans of one row of `width` pixels to `out`; alphaAt(x) is pixel x's opacity.
template <typename AlphaAt>
void addRowSpans(int width, AlphaAt alphaAt, RowSpans& out) {
    if (out.start.empty()) out.start.push_back(0);
    for (int x = 0; x < width;) {
        const int a = alphaAt(x);
        if (a != 0 && a != 255) {
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < width && alphaAt(end) == a) ++end;
        if (end - x >= SdlRenderer::kMinSpan) out.spans.push_back(Span{x, end, a == 255});
        x = end;
    }
    out.start.push_back(uint32_t(out.spans.size()));
}

// Integer pixel rectangle, SDL orientation (y down), half-open.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect intersect(const PixelRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    PixelRect unite(const PixelRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

class SdlTextureHandle : public TextureHandle {
public:
    SdlTextureHandle(SDL_Texture* texture, const std::shared_ptr<int>& owner, int width, int height)
        : texture(texture), owner(owner), width(width), height(height) {}
    // SDL_DestroyRenderer frees every texture of the renderer; after that the handle only forgets.
    ~SdlTextureHandle() override {
        if (owner.expired()) return;
        for (const Derived& d : derived) SDL_DestroyTexture(d.texture);
        for (const Turned& t : turned)
            if (t.texture) SDL_DestroyTexture(t.texture);
        SDL_DestroyTexture(texture);
    }
    bool isAlive() const override { return !owner.expired(); }

    // Where a picture has pixels that are not transparent, and where it has pixels that are not
    // opaque, per row (min > max: none). Blending skips the first's outside and the second's inside
    // needs no blending: the software renderer's blended copy costs about eight plain copies.
    struct Row {
        int visibleMin, visibleMax, holeMin, holeMax;
    };
    void analyse(const uint8_t* rgba) {
        rows.resize(size_t(height));
        spans = RowSpans{};
        for (int y = 0; y < height; ++y) {
            Row r{width, -1, width, -1};
            const uint8_t* p = rgba + size_t(y) * width * 4 + 3;
            for (int x = 0; x < width; ++x, p += 4) {
                if (*p != 0) r.visibleMin = std::min(r.visibleMin, x), r.visibleMax = x;
                if (*p != 255) r.holeMin = std::min(r.holeMin, x), r.holeMax = x;
            }
            rows[size_t(y)] = r;
            const uint8_t* alpha = rgba + size_t(y) * width * 4 + 3;
            addRowSpans(
                width, [alpha](int x) { return int(alpha[size_t(x) * 4]); }, spans);
        }
    }
    // The part of src that holds any pixel that is not transparent.
    PixelRect visiblePart(const PixelRect& src) const {
        if (target) return src.intersect(used);
        if (rows.empty() || src.empty()) return src;
        PixelRect out{src.x1, src.y1, src.x0, src.y0};
        for (int y = src.y0; y < src.y1; ++y) {
            const Row& r = rows[size_t(y)];
            const int a = std::max(r.visibleMin, src.x0), b = std::min(r.visibleMax + 1, src.x1);
            if (a >= b) continue;
            out.x0 = std::min(out.x0, a), out.x1 = std::max(out.x1, b);
            out.y0 = std::min(out.y0, y), out.y1 = y + 1;
        }
        return out;
    }
    bool isOpaque(const PixelRect& src) const {
        if (target || rows.empty()) return false;
        for (int y = src.y0; y < src.y1; ++y) {
            const Row& r = rows[size_t(y)];
            if (r.holeMin < src.x1 && r.holeMax >= src.x0) return false;
        }
        return true;
    }

    // Copies already scaled to a destination size and multiplied by a colour and opacity, for the
    // software renderer, whose scaled and tinted copies are slow (a tinted copy costs about four
    // blended ones). Used by axis-aligned draws; a few per picture, least recently used goes.
    struct Derived {
        PixelRect src;
        int width, height;
        Color4B mod;
        bool linear;
        SDL_Texture* texture;
        bool opaque;
        unsigned long lastUse;
        RowSpans spans;  // of the copy
    };
    static constexpr size_t kMaxDerived = 12;
    std::vector<Derived> derived;

    // Turned copies for the offscreen surface: the software renderer rotates a picture anew at
    // every draw (a guide marker cost 0.1-0.2 ms a frame). A copy is made the second frame in a row
    // that a turn is drawn at the same place to the texel, so pictures turning all the time (which
    // never repeat one) cost nothing more than a lookup.
    struct Turned {
        SDL_Rect src;
        SDL_FRect dst;  // fractional part of the place; size
        float turn;
        int flip;
        SDL_Texture* texture;          // nullptr until seen in two frames
        int width, height, left, top;  // the copy, and its place from the destination's whole pixel
        unsigned long lastUse;
    };
    static constexpr size_t kMaxTurned = 16;
    std::vector<Turned> turned;

    SDL_Texture* texture;
    std::weak_ptr<int> owner;
    int width, height;
    int scaleMode = -1;  // last SDL_ScaleMode applied
    std::vector<Row> rows;
    RowSpans spans;  // the rows' opaque and clear spans
    bool target = false;
    PixelRect used;  // render targets: what was drawn since the last transparent clear
    // Render targets on the software renderer: their pixels in memory, for blending them onto the
    // offscreen surface with this file's loop (SDL's blended copy of a target cost an ink layer
    // about 2 ms a frame at 2048x1536). Read back only where drawn since (stale).
    struct Mirror {
        PixelRect area;
        std::vector<uint32_t> pixels;         // area's rows, ARGB8888
        std::vector<std::vector<Span>> rows;  // per row of area, x from area's left edge
        RowSpans spans;                       // the same, flat, as the blend takes them
    } mirror;
    PixelRect stale;
};

SDL_BlendMode sdlBlendMode(const BlendFunc& blend) {
    switch (blendModeOf(blend)) {
        case BlendMode::Replace:
            return SDL_BLENDMODE_NONE;
        case BlendMode::Add:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            return SDL_BLENDMODE_MOD;
        case BlendMode::Normal:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

// SDL 2.26's blended fill of an ARGB8888 surface, pixel for pixel, at a fraction of its cost (it
// divides every channel of every pixel; a full 2048x1536 window took 15-17 ms): the colour is
// premultiplied by its alpha, then each channel, alpha too, becomes d * (255 - a) / 255 + s, both
// quotients truncated. x / 255 truncated is (x + 1 + (x >> 8)) >> 8 for every x up to 255 * 255,
// which fits 16 bits: SSE2 does four pixels at a time, plain code two channels in a 32-bit word.
// `area` lies inside the surface.
void blendFillArgb8888(SDL_Surface* surface, const PixelRect& area, const Color4B& color) {
    const uint32_t a = color.a, keep = 255 - a;
    const uint32_t r = color.r * a / 255, g = color.g * a / 255, b = color.b * a / 255;
    const uint32_t addRedBlue = (r << 16) | b, addAlphaGreen = (a << 16) | g;
#if defined(__SSE2__)
    // Bytes of a pixel in memory: blue, green, red, alpha.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i keep16 = _mm_set1_epi16(short(keep));
    const __m128i add16 =
        _mm_setr_epi16(short(b), short(g), short(r), short(a), short(b), short(g), short(r), short(a));
    auto blend8 = [&](__m128i channels) {
        channels = _mm_mullo_epi16(channels, keep16);
        channels =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(channels, one), _mm_srli_epi16(channels, 8)), 8);
        return _mm_add_epi16(channels, add16);
    };
#endif
    const int width = area.x1 - area.x0;
    for (int y = area.y0; y < area.y1; ++y) {
        uint32_t* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch) +
            area.x0;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= width; x += 4) {
            auto* at = reinterpret_cast<__m128i*>(row + x);
            const __m128i p = _mm_loadu_si128(at);
            const __m128i low = blend8(_mm_unpacklo_epi8(p, zero)), high = blend8(_mm_unpackhi_epi8(p, zero));
            _mm_storeu_si128(at, _mm_packus_epi16(low, high));
        }
#endif
        for (; x < width; ++x) {
            const uint32_t p = row[x];
            uint32_t redBlue = (p & 0x00FF00FFu) * keep;
            uint32_t alphaGreen = ((p >> 8) & 0x00FF00FFu) * keep;
            redBlue = ((redBlue + 0x00010001u + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            alphaGreen = ((alphaGreen + 0x00010001u + ((alphaGreen >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            row[x] = (redBlue + addRedBlue) | ((alphaGreen + addAlphaGreen) << 8);
        }
    }
}

// SDL 2.26's blended copy of straight-alpha ARGB8888 pixels, pixel for pixel (its x86 blitter):
// a clear source pixel leaves the destination, an opaque one replaces it, any other gives
// colour (s * a >> 8) + (d * (255 - a) >> 8) and alpha (a * 255 >> 8) + (dA * (255 - a) >> 8),
// within 3 of the exact blend. On the software renderer SDL takes about three times as long; here
// runs of four opaque or four clear pixels are stored or skipped whole. A tint `mod` first
// multiplies every channel, alpha too, as the pre-tinted copies do (c * m / 255, truncated), so a
// fading picture needs no new copy every frame.
void blendRowArgb8888(uint32_t* dst, const uint32_t* src, int width, const Color4B& mod) {
    const bool tinted = !(mod == Color4B(255, 255, 255, 255));
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i full = _mm_set1_epi16(255), one = _mm_set1_epi16(1);
    // Bytes of a pixel in memory: blue, green, red, alpha.
    const __m128i mod16 = _mm_setr_epi16(mod.b, mod.g, mod.r, mod.a, mod.b, mod.g, mod.r, mod.a);
    // x * m / 255 truncated is (t + 1 + (t >> 8)) >> 8 with t = x * m, for every t up to 255 * 255.
    auto tint2 = [&](__m128i c) {
        const __m128i t = _mm_mullo_epi16(c, mod16);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
    };
    // The source's multiplier is 255 in the alpha lane of each pixel (16-bit lanes 3 and 7).
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    // Two pixels in 16-bit lanes.
    auto blend2 = [&](__m128i s, __m128i d) {
        const __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i bySource = _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLanes);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, bySource), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
    };
    for (; x + 4 <= width; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        if (tinted)
            s = _mm_packus_epi16(tint2(_mm_unpacklo_epi8(s, zero)), tint2(_mm_unpackhi_epi8(s, zero)));
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask), clear = _mm_cmpeq_epi32(alpha, zero);
        auto* at = reinterpret_cast<__m128i*>(dst + x);
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(at, s);
            continue;
        }
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        const __m128i d = _mm_loadu_si128(at);
        __m128i out = _mm_packus_epi16(blend2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                       blend2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        // Opaque pixels are copied and clear ones leave the destination, as SDL does.
        out = _mm_or_si128(_mm_andnot_si128(opaque, out), _mm_and_si128(opaque, s));
        out = _mm_or_si128(_mm_andnot_si128(clear, out), _mm_and_si128(clear, d));
        _mm_storeu_si128(at, out);
    }
#endif
    const uint32_t mods[4] = {mod.b, mod.g, mod.r, mod.a};  // by shift / 8
    for (; x < width; ++x) {
        uint32_t s = src[x];
        if (tinted) {
            uint32_t t = 0;
            for (int c = 0; c < 4; ++c) t |= (((s >> (8 * c)) & 255) * mods[c] / 255) << (8 * c);
            s = t;
        }
        const uint32_t a = s >> 24;
        if (a == 255) {
            dst[x] = s;
            continue;
        }
        if (a == 0) continue;
        const uint32_t d = dst[x];
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t bySource = shift == 24 ? 255 : a;
            out |= ((((s >> shift) & 255) * bySource >> 8) + (((d >> shift) & 255) * (255 - a) >> 8))
                   << shift;
        }
        dst[x] = out;
    }
}

bool samePoint(const SDL_FPoint& a, const SDL_FPoint& b) {
    return a.x == b.x && a.y == b.y;
}

// SDL 2.26's software renderer takes two triangles in a row that share two corners and make an
// axis-aligned rectangle for a blended fill (or copy) when the shared diagonal runs from the
// top-left to the bottom-right: SDL_BLENDMODE_NONE is then lost and the eraser stops wiping.
// Such pairs are rewritten to share the other diagonal, as (TL, TR, BL), (TR, BR, BL), which it
// draws as triangles.
void resplitRectanglePairs(const std::vector<SDL_Vertex>& v, std::vector<int>& idx) {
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
        for (int i = 0; i < 6; ++i) {
            const int k = idx[t + i];
            bool seen = false;
            for (int j = 0; j < distinct; ++j) seen |= samePoint(v[corners[j]].position, v[k].position);
            if (!seen) {
                if (distinct == 4) {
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

// The derived copy of src scaled to width x height and multiplied by mod (SDL's own rounding:
// channel * mod / 255); nullptr when it cannot be made.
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

// Turns the picture into a transparent target as SDL would onto the window, with the same
// fractional place, copying its pixels instead of blending them (untinted); the
// blend onto the window then gives what the direct turned draw gives. Leaves the window as the
// renderer's target (its clip is the caller's to restore).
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

}  // namespace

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

bool SdlRenderer::setUp(SDL_Renderer* renderer, const char* kind) {
    m_renderer = renderer;
    m_alive = std::make_shared<int>(0);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    m_name = std::string("sdl-") + (info.name ? info.name : "unknown") + " (" + kind + ")";
    m_maxTextureSize = std::min(info.max_texture_width, info.max_texture_height);
    m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Level window;
    window.width = m_width;
    window.height = m_height;
    m_levels.push_back(window);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    return true;
}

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

SDL_Texture* SdlRenderer::sdlTextureOf(Texture2D* texture) const {
    if (!texture) return nullptr;
    auto* handle = dynamic_cast<SdlTextureHandle*>(texture->getHandle());
    if (!handle || handle->owner.lock() != m_alive) return nullptr;
    const int mode = texture->isLinearFilter() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (handle->scaleMode != mode) {
        SDL_SetTextureScaleMode(handle->texture, static_cast<SDL_ScaleMode>(mode));
        handle->scaleMode = mode;
    }
    return handle->texture;
}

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

void SdlRenderer::endFrame() {
    if (m_capture) {
        auto done = std::move(m_capture);
        m_capture = nullptr;
        while (m_levels.size() > 1) popTarget();
        if (m_window && m_levels[0].sdlTexture) {
            presentCanvas();
            SDL_Texture* canvas = m_levels[0].sdlTexture;
            m_levels[0].sdlTexture = nullptr;  // read the window, not the canvas
            m_levels[0].width = m_windowWidth;
            m_levels[0].height = m_windowHeight;
            done(readPixels(Rect(0, 0, float(m_windowWidth), float(m_windowHeight))));
            m_levels[0].sdlTexture = canvas;
            m_levels[0].width = m_width;
            m_levels[0].height = m_height;
        } else {
            done(m_window ? readPixels(Rect(0, 0, float(m_width), float(m_height))) : readWindowPixels());
        }
    } else if (m_window && m_levels[0].sdlTexture) {
        while (m_levels.size() > 1) popTarget();
        presentCanvas();
    }
    if (m_window)
        SDL_RenderPresent(m_renderer);
    else
        SDL_RenderFlush(m_renderer);
}

void SdlRenderer::setWindowSize(const Size& pixels) {
    if (pixels.width < 1 || pixels.height < 1) return;
    m_windowWidth = int(pixels.width);
    m_windowHeight = int(pixels.height);
}

SDL_Texture* SdlRenderer::canvasTargetForFrame() {
    if (!m_window || (m_windowWidth == m_width && m_windowHeight == m_height)) return nullptr;
    if (!m_canvasTarget) {
        m_canvasTarget = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           m_width, m_height);
        if (!m_canvasTarget) {
            // Drawn unscaled from the window's corner rather than not at all.
            log("SdlRenderer: cannot make the %dx%d canvas: %s", m_width, m_height, SDL_GetError());
            return nullptr;
        }
        // The software renderer's filtered copy costs about twice the nearest one (13.6 against
        // 5.9 ms a frame for 2048 x 1536 into 2560 x 1440): it gets the nearest pixel.
        SDL_SetTextureScaleMode(m_canvasTarget, m_software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    return m_canvasTarget;
}

namespace {
// The canvas's place in a window of `height` pixels, as an SDL rectangle (y down).
SDL_Rect placedInWindow(const CanvasFit& fit, int height) {
    const Rect& r = fit.placed;
    return SDL_Rect{int(r.origin.x), height - int(r.origin.y) - int(r.size.height), int(r.size.width),
                    int(r.size.height)};
}
}  // namespace

void SdlRenderer::presentCanvas() {
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, marginColor.r, marginColor.g, marginColor.b, 255);
    SDL_RenderClear(m_renderer);
    const CanvasFit fit = CanvasFit::of(getOutputSize(), getWindowSize());
    const SDL_Rect dst = placedInWindow(fit, m_windowHeight);
    SDL_SetTextureBlendMode(m_levels[0].sdlTexture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, m_levels[0].sdlTexture, nullptr, &dst);
}

Image* SdlRenderer::readWindowPixels() {
    if (!m_surface || (m_windowWidth == m_width && m_windowHeight == m_height))
        return readPixels(Rect(0, 0, float(m_width), float(m_height)));
    SDL_RenderFlush(m_renderer);
    SDL_Surface* window =
        SDL_CreateRGBSurfaceWithFormat(0, m_windowWidth, m_windowHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!window) {
        log("SdlRenderer: cannot make a %dx%d window picture: %s", m_windowWidth, m_windowHeight,
            SDL_GetError());
        return nullptr;
    }
    SDL_FillRect(window, nullptr,
                 SDL_MapRGBA(window->format, marginColor.r, marginColor.g, marginColor.b, 255));
    const CanvasFit fit = CanvasFit::of(getOutputSize(), getWindowSize());
    SDL_Rect dst = placedInWindow(fit, m_windowHeight);
    SDL_Rect src{0, 0, m_width, m_height};
    // Unscaled the pixels are copied as they are; scaled, filtered as the window's copy is.
    if (dst.w == m_width && dst.h == m_height) {
        SDL_SetSurfaceBlendMode(m_surface, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(m_surface, &src, window, &dst);
    } else {
        SDL_SoftStretchLinear(m_surface, &src, window, &dst);
    }
    ImageData data;
    data.width = m_windowWidth;
    data.height = m_windowHeight;
    data.rgba.resize(size_t(data.width) * data.height * 4);
    SDL_ConvertPixels(data.width, data.height, SDL_PIXELFORMAT_ARGB8888, window->pixels, window->pitch,
                      SDL_PIXELFORMAT_RGBA32, data.rgba.data(), data.width * 4);
    SDL_FreeSurface(window);
    Image* image = Image::create();
    image->initWithImageData(std::move(data));
    return image;
}

bool SdlRenderer::clippedAway() const {
    const Level& l = m_levels.back();
    if (l.clips.empty()) return false;
    const Clip& c = l.clips.back();
    return c.x1 <= c.x0 || c.y1 <= c.y0;
}

void SdlRenderer::applyClip() {
    const Level& l = m_levels.back();
    if (l.clips.empty() || clippedAway()) {
        // An empty clip draws nothing: the draw calls check clippedAway() themselves.
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const Clip& c = l.clips.back();
    SDL_Rect r{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    SDL_RenderSetClipRect(m_renderer, &r);
}

void SdlRenderer::pushClip(const Rect& windowRect) {
    Level& l = level();
    Clip c;
    c.x0 = int(std::lround(windowRect.getMinX()));
    c.x1 = int(std::lround(windowRect.getMaxX()));
    c.y0 = int(std::lround(l.height - windowRect.getMaxY()));
    c.y1 = int(std::lround(l.height - windowRect.getMinY()));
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
    if (target) target->retain();
    m_levels.push_back(l);
    if (l.sdlTexture) SDL_SetRenderTarget(m_renderer, l.sdlTexture);
    applyClip();
}

void SdlRenderer::popTarget() {
    if (m_levels.size() <= 1) {
        log("SdlRenderer: popTarget without pushTarget");
        return;
    }
    Level l = m_levels.back();
    m_levels.pop_back();
    // Find the nearest real target below (a refused push has no SDL texture).
    SDL_Texture* below = nullptr;
    for (size_t i = m_levels.size(); i-- > 0;)
        if (m_levels[i].sdlTexture) {
            below = m_levels[i].sdlTexture;
            break;
        }
    SDL_SetRenderTarget(m_renderer, below);
    applyClip();
    if (l.texture) l.texture->release();
}

void SdlRenderer::clear(const Color4B& color) {
    if (m_levels.size() > 1 && !level().sdlTexture) return;
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(m_renderer);
    if (m_levels.size() > 1)
        if (auto* handle = static_cast<SdlTextureHandle*>(level().texture->getHandle())) {
            const Level& l = level();
            handle->used = color.a == 0 ? PixelRect{} : PixelRect{0, 0, l.width, l.height};
            handle->stale = PixelRect{0, 0, l.width, l.height};
        }
}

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
    const bool derivable =
        m_software && !handle->target && (mode == BlendMode::Normal || mode == BlendMode::Add);
    drawCopy(texture, tex, Rect(float(src.x0), float(src.y0), float(src.x1 - src.x0), float(src.y1 - src.y0)),
             Size(lw, lh), part, flipX, flipY, color, sdlMode, derivable);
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
    handle->used = handle->used.unite(r);
    handle->stale = handle->stale.unite(r);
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
        if (!scaled && mode == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE && m_software &&
            !handle->target && blendOntoSurface(tex, srcRect, dst, color, &handle->spans))
            return;
        if (!scaled && mode == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE && m_software && m_surface &&
            m_levels.size() == 1 && handle->target &&
            blendTargetOntoSurface(*handle, tex, srcRect, dst, color))
            return;
        if (derivable && (tinted || scaled) && size_t(dst.w) * size_t(dst.h) <= kMaxDerivedPixels) {
            const PixelRect part{srcRect.x, srcRect.y, srcRect.x + srcRect.w, srcRect.y + srcRect.h};
            // Onto the offscreen surface the tint is applied while blending, so that a fading picture
            // keeps one scaled copy (the same pixels: the copy is scaled first, then tinted).
            const bool direct =
                m_surface && m_levels.size() == 1 && mode == SDL_BLENDMODE_BLEND && flip == SDL_FLIP_NONE;
            if (const auto* d =
                    derivedCopy(m_renderer, *handle, part, dst.w, dst.h, direct ? Color4B::WHITE : color,
                                texture->isLinearFilter(), m_frame)) {
                // What is still to be multiplied in: the tint when it is not in the copy.
                const Color4B left = direct ? color : Color4B::WHITE;
                const bool plainCopy = d->opaque && mode == SDL_BLENDMODE_BLEND && left == Color4B::WHITE;
                if (!plainCopy && direct &&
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
        copyWithMods();
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopy(m_renderer, tex, &srcRect, &dst);
        else
            SDL_RenderCopyEx(m_renderer, tex, &srcRect, &dst, 0.0, nullptr,
                             static_cast<SDL_RendererFlip>(flip));
        return;
    }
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
    for (int y = 0; y < from.h; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m_surface->pixels) +
                                                    size_t(area.y0 + y) * m_surface->pitch) +
                        area.x0;
        const auto* in =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + size_t(y) * pitch);
        int x = 0;  // blended up to here, in row pixels
        const size_t row = size_t(from.y + y);
        if (useSpans && row + 1 < spans->start.size()) {
            for (uint32_t i = spans->start[row]; i < spans->start[row + 1]; ++i) {
                const Span& span = spans->spans[i];
                const int a = std::clamp(span.x0 - from.x, x, from.w),
                          b = std::clamp(span.x1 - from.x, a, from.w);
                if (b <= a) continue;
                blendRowArgb8888(out + x, in + x, a - x, mod);
                if (span.opaque) std::memcpy(out + a, in + a, size_t(b - a) * 4);
                x = b;
            }
        }
        blendRowArgb8888(out + x, in + x, from.w - x, mod);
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

void SdlRenderer::drawTriangles(const V2F_C4B* vertices, size_t vertexCount, const uint16_t* indices,
                                size_t indexCount, const BlendFunc& blend) {
    if (clippedAway() || !vertices || vertexCount < 3) return;
    if (m_levels.size() > 1 && !level().sdlTexture) return;
    static std::vector<SDL_Vertex> v;  // main thread only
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
        for (size_t i = 0; i + 2 < indexCount; i += 3) {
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
    if (t.b != 0 || t.c != 0) {
        Renderer::drawSolidRect(rect, t, color, blend);
        return;
    }
    // Axis-aligned: a fill-rect is much cheaper than geometry on the software renderer.
    const float H = float(level().height);
    const Vec2 p0 = t.apply(rect.origin);
    const Vec2 p1 = t.apply(Vec2(rect.getMaxX(), rect.getMaxY()));
    const int x0 = int(std::lround(std::min(p0.x, p1.x))), x1 = int(std::lround(std::max(p0.x, p1.x)));
    const int y0 = int(std::lround(H - std::max(p0.y, p1.y))),
              y1 = int(std::lround(H - std::min(p0.y, p1.y)));
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    markUsed(float(x0), H - float(y1), float(x1), H - float(y0));
    // Normal blending straight onto the offscreen surface: SDL's blended fill is slow (full-window
    // dimming layers behind every dialog). Render targets and windows keep SDL's own fill.
    if (m_surface && m_levels.size() == 1 && blendModeOf(blend) == BlendMode::Normal) {
        PixelRect area = PixelRect{x0, y0, x1, y1}.intersect(PixelRect{0, 0, m_surface->w, m_surface->h});
        if (!level().clips.empty()) {
            const Clip& c = level().clips.back();
            area = area.intersect(PixelRect{c.x0, c.y0, c.x1, c.y1});
        }
        ++m_drawCalls;
        if (area.empty() || color.a == 0) return;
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
    std::vector<uint32_t> argb(size_t(image.getWidth()) * image.getHeight());
    SDL_ConvertPixels(image.getWidth(), image.getHeight(), SDL_PIXELFORMAT_RGBA32, image.getData(),
                      image.getWidth() * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), image.getWidth() * 4);
    SDL_UpdateTexture(tex, nullptr, argb.data(), image.getWidth() * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    auto handle = std::make_unique<SdlTextureHandle>(tex, m_alive, image.getWidth(), image.getHeight());
    handle->analyse(image.getData());
    return Texture2D::createWithHandle(std::move(handle), image.getWidth(), image.getHeight(), false);
}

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
    handle->target = true;
    Texture2D* texture = Texture2D::createWithHandle(std::move(handle), width, height, true);
    // A new target's pixels are undefined: start transparent.
    pushTarget(texture);
    clear(Color4B(0, 0, 0, 0));
    popTarget();
    return texture;
}

}  // namespace engine
