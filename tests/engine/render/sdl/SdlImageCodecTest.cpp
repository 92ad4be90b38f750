// Pictures whose header lies about their size are refused from the header, before SDL2_image
// makes the surface the header states: SDL's allocations are watched while each is decoded, and
// none may be larger than a small picture's. Real pictures of the same bytes still decode, and
// their surfaces are seen, so the watch itself works.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Image.h"

using engine::Image;
using engine::ImageData;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes corpusFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(LIANZI_TEST_DATA_DIR) / "../../fuzz/corpus/image" / name,
                     std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putBigEndian(Bytes& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
}

uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A real PNG whose IHDR (with a correct checksum, so that libpng reads on) states another size.
Bytes pngClaiming(uint32_t width, uint32_t height) {
    Bytes b = corpusFile("gray_5x2.png");
    putBigEndian(b, 16, width, 4);
    putBigEndian(b, 20, height, 4);
    putBigEndian(b, 29, crc32(&b[12], 17), 4);
    return b;
}

// A real JPEG whose start of frame states another size.
Bytes jpegClaiming(uint16_t width, uint16_t height) {
    Bytes b = corpusFile("small_12x10.jpg");
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            putBigEndian(b, i + 5, height, 2);
            putBigEndian(b, i + 7, width, 2);
            break;
        }
    return b;
}

// The largest single allocation SDL (and so SDL2_image's surfaces) asks for while watched.
std::atomic<size_t> g_largest{0};
SDL_malloc_func g_malloc;
SDL_calloc_func g_calloc;
SDL_realloc_func g_realloc;
SDL_free_func g_free;

void note(size_t bytes) {
    size_t seen = g_largest.load();
    while (bytes > seen && !g_largest.compare_exchange_weak(seen, bytes)) {
    }
}

class SdlImageCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
        // The same allocator underneath, so memory from before the watch is freed as usual.
        SDL_SetMemoryFunctions([](size_t n) { return note(n), g_malloc(n); },
                               [](size_t c, size_t n) { return note(c * n), g_calloc(c, n); },
                               [](void* p, size_t n) { return note(n), g_realloc(p, n); },
                               [](void* p) { g_free(p); });
    }
    void TearDown() override { SDL_SetMemoryFunctions(g_malloc, g_calloc, g_realloc, g_free); }

    // Decodes and returns the largest allocation SDL made meanwhile.
    size_t largestWhileDecoding(const Bytes& bytes, bool& decoded) {
        g_largest = 0;
        ImageData out;
        decoded = Image::decode(bytes.data(), bytes.size(), out);
        return g_largest;
    }
};

TEST_F(SdlImageCodecTest, APictureWhoseHeaderLiesIsRefusedBeforeItsSurfaceIsMade) {
    const size_t kSmall = 1 << 20;  // far below any of the surfaces the headers state
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"PNG beyond the pixel cap", pngClaiming(4100, 4100)},
        {"PNG more pixels than its bytes hold", pngClaiming(2000, 2000)},
        {"PNG wider than the widest side", pngClaiming(uint32_t(Image::kMaxSide) + 1, 40)},
        {"JPEG beyond the pixel cap", jpegClaiming(16384, 16384)},
        {"JPEG more pixels than its bytes hold", jpegClaiming(2000, 2000)},
        {"JPEG taller than the tallest side", jpegClaiming(40, uint16_t(Image::kMaxSide + 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 50u);
        bool decoded = true;
        EXPECT_LE(largestWhileDecoding(c.bytes, decoded), kSmall);
        EXPECT_FALSE(decoded);
    }
    // The same bytes with their own sizes decode, through surfaces the watch sees.
    for (const char* real : {"gray_5x2.png", "small_12x10.jpg"}) {
        SCOPED_TRACE(real);
        bool decoded = false;
        EXPECT_GE(largestWhileDecoding(corpusFile(real), decoded), 5u * 2 * 4);
        EXPECT_TRUE(decoded);
    }
}

// Every chunk, the end chunk included, must lie whole inside the bytes: libpng reads on past the
// end of a chunk cut short as if it were there.
TEST_F(SdlImageCodecTest, APngWhoseChunkRunsPastItsBytesIsRefused) {
    const Bytes whole = corpusFile("gray_5x2.png");
    const size_t iend = whole.size() - 12;
    ASSERT_EQ(std::string(whole.begin() + long(iend) + 4, whole.begin() + long(iend) + 8), "IEND");
    const struct {
        const char* name;
        size_t chunk;    // where the chunk's length stands
        uint32_t extra;  // bytes claimed beyond its own
    } cases[] = {
        {"end chunk one byte past", iend, 1},
        {"end chunk twelve bytes past", iend, 12},
        {"pixel chunk one byte past the end", 33, uint32_t(whole.size() - 33 - 12 - 20 + 1)},
        {"pixel chunk far past", 33, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = whole;
        const uint32_t length = (uint32_t(bytes[c.chunk]) << 24) | (uint32_t(bytes[c.chunk + 1]) << 16) |
                                (uint32_t(bytes[c.chunk + 2]) << 8) | bytes[c.chunk + 3];
        putBigEndian(bytes, c.chunk, length + c.extra, 4);
        bool decoded = true;
        largestWhileDecoding(bytes, decoded);
        EXPECT_FALSE(decoded);
    }
    bool decoded = false;
    largestWhileDecoding(whole, decoded);
    EXPECT_TRUE(decoded);
}

}  // namespace
