/*
 * Blends straight into 32-bit pixel memory in two ways: one constant colour over a rectangle, and
 * one row of source pixels with an optional tint. Where SSE2 is available a vector loop takes four
 * pixels at a time; a scalar loop then carries on from the same x, or does the whole row without
 * SSE2. Both loops must round alike, or the last columns of a row would differ from the rest.
 */
#include "engine/render/sdl/SdlPixelLoops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

void blendFillArgb8888(SDL_Surface* surface, const PixelRect& area, const Color4B& color) {
    // Filling with red 255 at alpha 128 over a red of 200 gives r = 128 and keep = 127; 200 * 127
    // = 25400 becomes 99, and the result is 227.
    const uint32_t a = color.a, keep = 255 - a;
    const uint32_t r = color.r * a / 255, g = color.g * a / 255, b = color.b * a / 255;
    // A premultiplied channel is at most a and a scaled destination channel at most 255 - a, so
    // their sum stays within 255 and cannot carry into the neighbouring channel.
    const uint32_t addRedBlue = (r << 16) | b, addAlphaGreen = (a << 16) | g;
#if defined(__SSE2__)
    // Bytes of a pixel in memory: blue, green, red, alpha.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i keep16 = _mm_set1_epi16(short(keep));
    const __m128i add16 =
        _mm_setr_epi16(short(b), short(g), short(r), short(a), short(b), short(g), short(r), short(a));
    auto blend8 = [&](__m128i channels) {
        // The low 16 bits hold the whole product, at most 65025; adding 1 and 254 reaches 65280,
        // which still fits as long as the shifts are unsigned.
        channels = _mm_mullo_epi16(channels, keep16);
        channels =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(channels, one), _mm_srli_epi16(channels, 8)), 8);
        return _mm_add_epi16(channels, add16);
    };
#endif
    const int width = area.x1 - area.x0;
    for (int y = area.y0; y < area.y1; ++y) {
        // The pitch counts bytes and may exceed width * 4, so the row is found through a byte
        // pointer before x0 is added in pixels.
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
            // The inner mask removes the bits that the upper channel shifts into the lower one's
            // half.
            redBlue = ((redBlue + 0x00010001u + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            alphaGreen = ((alphaGreen + 0x00010001u + ((alphaGreen >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
            row[x] = (redBlue + addRedBlue) | ((alphaGreen + addAlphaGreen) << 8);
        }
    }
}

// With s = 200, a = 128 and d = 100 a colour channel becomes (25600 >> 8) + (12700 >> 8) = 100 +
// 49 = 149.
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
    // -1 sets all bits of a lane: the mask keeps a in the colour lanes and clears the alpha lane,
    // where 255 is then put in.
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
        // Tinting comes before the alpha tests because mod.a can turn an opaque source pixel into
        // a translucent or clear one.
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
        // All four pixels go through the general formula first; it would turn an opaque 255 into
        // 255 * 255 >> 8 = 254, so the masks below put the exact pixels back.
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

}  // namespace engine
