// The blended fill's own loop against SDL's arithmetic written out pixel by pixel, for areas small
// enough to stay on the calling thread and large enough to be shared out between helper threads.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/render/sdl/SdlPixelLoops.h"

using namespace engine;

namespace {

// d * (255 - a) / 255 + c * a / 255 on every channel, alpha too, both quotients truncated.
uint32_t blendedPixel(uint32_t p, const Color4B& c) {
    // Unsigned 32-bit maths keeps the products exact, and the divisions by 255 drop the remainder.
    const uint32_t a = c.a, keep = 255 - a;
    // Ordered from the lowest byte of an ARGB8888 value: blue, green, red, alpha. Alpha adds a
    // itself, being 255 * a / 255. For (27, 28, 30, 153) this gives 18, 16, 16, 153.
    const uint32_t add[4] = {c.b * a / 255, c.g * a / 255, c.r * a / 255, a};
    uint32_t out = 0;
    // No channel can carry into the next: the first quotient is at most keep and the second at
    // most a, which sum to 255. A channel of 200 with a = 153 keeps 200 * 102 / 255 = 80.
    for (int k = 0; k < 4; ++k) out |= (((p >> (8 * k)) & 255) * keep / 255 + add[k]) << (8 * k);
    return out;
}

// Owns its SDL surface and frees it on destruction. Creation may fail and leave s null, so the
// tests assert on s before calling at(), which checks no bounds.
struct Surface {
    explicit Surface(int w, int h)
        : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {}
    ~Surface() { SDL_FreeSurface(s); }
    uint32_t& at(int x, int y) {
        // The pitch counts bytes, so the row offset is applied before the cast to pixels.
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
    }
    SDL_Surface* s;
};

struct FillCase {
    const char* name;
    int width, height;
    // Half-open: x1 and y1 lie just outside, so {3, 5, 94, 60} covers 91 by 55 pixels.
    PixelRect area;
};

TEST(SdlPixelLoopsTest, BlendedFillsGiveSdlsArithmeticOnEveryPixelOfTheAreaAndLeaveTheRest) {
    const FillCase cases[] = {
        {"small, on the calling thread", 97, 61, {3, 5, 94, 60}},
        {"large, an odd width and offset, shared out", 1203, 901, {3, 5, 1201, 899}},
        {"the whole of a large surface", 1024, 768, {0, 0, 1024, 768}},
        {"a large area of a few rows fewer than a band", 2048, 40, {1, 0, 2047, 37}},
    };
    const Color4B colours[] = {Color4B(27, 28, 30, 153), Color4B(255, 0, 128, 1), Color4B(9, 200, 77, 254)};
    for (const FillCase& c : cases)
        for (const Color4B& colour : colours) {
            SCOPED_TRACE(c.name);
            Surface surface(c.width, c.height);
            ASSERT_NE(surface.s, nullptr);
            std::vector<uint32_t> expected;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    // A repeatable pattern from wrapping unsigned products, varied in alpha as
                    // well as colour.
                    const uint32_t p = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u) ^ uint32_t(x * y);
                    surface.at(x, y) = p;
                    const bool inside = x >= c.area.x0 && x < c.area.x1 && y >= c.area.y0 && y < c.area.y1;
                    expected.push_back(inside ? blendedPixel(p, colour) : p);
                }
            blendFillArgb8888(surface.s, c.area, colour);
            // Only the first mismatch is located, so a failure prints one message instead of
            // thousands.
            int wrong = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    if (surface.at(x, y) != expected[size_t(y) * c.width + x] && wrong++ == 0)
                        firstX = x, firstY = y;
            EXPECT_EQ(wrong, 0) << "first at " << firstX << ", " << firstY;
        }
}

// Fills one after the other, also from another thread than the first one's, each complete when
// the call returns.
TEST(SdlPixelLoopsTest, LargeFillsInARowEachCompleteOnReturn) {
    Surface surface(1280, 720);
    ASSERT_NE(surface.s, nullptr);
    const PixelRect all{0, 0, 1280, 720};
    auto fillAndCheck = [&](int round) {
        std::memset(surface.s->pixels, 0, size_t(surface.s->pitch) * 720);
        const Color4B colour(uint8_t(round), 0, 0, 255 - uint8_t(round));
        blendFillArgb8888(surface.s, all, colour);
        // Over zeroed pixels only the added part remains. Alpha is at least 226 in these rounds,
        // so a pixel not yet written on return counts as wrong.
        const uint32_t want = blendedPixel(0, colour);
        int wrong = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) wrong += surface.at(x, y) != want;
        EXPECT_EQ(wrong, 0) << "round " << round;
    };
    for (int round = 0; round < 20; ++round) fillAndCheck(round);
    std::thread other([&] {
        for (int round = 20; round < 30; ++round) fillAndCheck(round);
    });
    // The thread uses the surface by reference, so it must finish before the surface is freed.
    other.join();
}

}  // namespace
