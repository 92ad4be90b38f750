#pragma once
// What the SDL back end keeps with each texture it makes: the SDL texture, where the picture is
// clear or opaque, and the software renderer's kept copies of it.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/sdl/SdlPixelRect.h"
#include "engine/render/sdl/SdlRowSpans.h"

namespace engine {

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
    void dropKeptCopies() override {
        if (owner.expired()) return;
        for (const Derived& d : derived) SDL_DestroyTexture(d.texture);
        derived.clear();
        for (const Turned& t : turned)
            if (t.texture) SDL_DestroyTexture(t.texture);
        turned.clear();
    }

    // Where a picture has pixels that are not transparent, and where it has pixels that are not
    // opaque, per row (min > max: none). Blending skips the first's outside and the second's inside
    // needs no blending: the software renderer's blended copy costs about eight plain copies.
    struct Row {
        int visibleMin, visibleMax, holeMin, holeMax;
    };
    void analyse(const uint8_t* rgba) {
        m_visibleAsked = m_opaqueAsked = false;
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
        // A picture is mostly drawn from the same part frame after frame (a record's writing: a
        // thousand rows to look through at every draw).
        if (m_visibleAsked && src == m_visibleOf) return m_visible;
        PixelRect out{src.x1, src.y1, src.x0, src.y0};
        for (int y = src.y0; y < src.y1; ++y) {
            const Row& r = rows[size_t(y)];
            const int a = std::max(r.visibleMin, src.x0), b = std::min(r.visibleMax + 1, src.x1);
            if (a >= b) continue;
            out.x0 = std::min(out.x0, a), out.x1 = std::max(out.x1, b);
            out.y0 = std::min(out.y0, y), out.y1 = y + 1;
        }
        m_visibleAsked = true;
        m_visibleOf = src;
        m_visible = out;
        return out;
    }
    bool isOpaque(const PixelRect& src) const {
        if (target || rows.empty()) return false;
        if (m_opaqueAsked && src == m_opaqueOf) return m_opaque;
        bool opaque = true;
        for (int y = src.y0; y < src.y1 && opaque; ++y) {
            const Row& r = rows[size_t(y)];
            if (r.holeMin < src.x1 && r.holeMax >= src.x0) opaque = false;
        }
        m_opaqueAsked = true;
        m_opaqueOf = src;
        m_opaque = opaque;
        return opaque;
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
        RowSpans spans;            // of the copy
        unsigned long generation;  // render targets: the target's generation it was made from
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

    // The last answers of visiblePart and isOpaque (the rows never change once analysed).
    mutable bool m_visibleAsked = false, m_opaqueAsked = false, m_opaque = false;
    mutable PixelRect m_visibleOf, m_visible, m_opaqueOf;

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
    // Render targets: bumped by every draw into the target, so that a copy made from its pixels is
    // known to be out of date. A scaled copy is made only when the target was not drawn into since
    // the previous frame's draw of it (askedGeneration, askedFrame): an ink layer drawn into every
    // frame keeps SDL's direct scaled draw rather than being read back every frame.
    unsigned long generation = 0;
    unsigned long askedGeneration = ~0ul, askedFrame = ~0ul;
    // A target's scaled copy being made: its pixels read back a band a frame (reading 1200 x 1200
    // pixels at once cost about 4 ms), then scaled on a worker (several milliseconds); the target
    // is drawn directly until it is ready.
    struct Scaled {
        std::vector<uint32_t> pixels;  // width x height, ARGB8888
        bool opaque = true;
        RowSpans spans;
        bool ok = false;
    };
    struct Pending {
        PixelRect src;
        int width = 0, height = 0;
        Color4B mod;
        bool linear = false;
        unsigned long generation = 0;
        std::unique_ptr<uint32_t[]> read;  // the part's pixels, read back a band of rows a frame (not
                                           // zeroed: its pages are first touched band by band)
        int rowsRead = 0;
        unsigned long lastRead = ~0ul;  // the frame of the last band
        std::future<Scaled> scaled;     // valid once every row is read
    };
    std::unique_ptr<Pending> pending;
    // Render targets: the pixels it holds, handed over by whoever read them back (RGBA, rows top
    // first), for `offeredGeneration` only.
    std::shared_ptr<const ImageData> offered;
    unsigned long offeredGeneration = 0;
};

}  // namespace engine
