#include "engine/render/sdl/SdlPixelLoops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

namespace {

// Helper threads that share out the rows of a large fill (a dimming layer over the whole window
// blends some 3 million pixels, bound by memory: one core takes about 0.85 ms at 2048 x 1536, four
// about a third of it). The calling thread takes bands as well, from the same counter, so a fill
// never waits for a helper that has not been scheduled: at worst it does every band itself.
class RowHelpers {
public:
    // Never destroyed: the helpers wait for work until the process ends (no join at exit, which
    // would hang in a child process forked after they started).
    static RowHelpers& get() {
        static RowHelpers* helpers = new RowHelpers();
        return *helpers;
    }

    // Calls band(first, last) over [0, rows) in bands of `bandRows`, on this thread and the helpers;
    // returns once every band is done.
    void run(int rows, int bandRows, const std::function<void(int, int)>& band) {
        std::lock_guard<std::mutex> one(m_running);  // one fill at a time
        start();
        auto job = std::make_shared<Job>();
        job->band = &band;
        job->rows = rows;
        job->bandRows = bandRows;
        job->bands = (rows + bandRows - 1) / bandRows;
        if (m_helpers > 0) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_job = job;
                ++m_generation;
            }
            m_wake.notify_all();
        }
        work(*job);
        // A helper may still be inside a band it took.
        while (job->done.load(std::memory_order_acquire) < job->bands) std::this_thread::yield();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job.reset();
    }

private:
    struct Job {
        const std::function<void(int, int)>* band = nullptr;  // valid while bands are left to take
        int rows = 0, bandRows = 1, bands = 0;
        std::atomic<int> next{0}, done{0};
    };
    static constexpr int kHelpers = 3;

    RowHelpers() = default;

    void start() {
        if (m_started) return;
        m_started = true;
#if !defined(__EMSCRIPTEN__)
        // (In the browser threads come from a small pool the engine's workers need: none here.)
        const int helpers = std::min<int>(kHelpers, int(std::thread::hardware_concurrency()) - 1);
        try {
            for (int i = 0; i < helpers; ++i) std::thread([this] { helperLoop(); }).detach(), ++m_helpers;
        } catch (const std::exception&) {
            // Fewer helpers (or none): the calling thread does the rest.
        }
#endif
    }

    static void work(Job& job) {
        for (int k; (k = job.next.fetch_add(1, std::memory_order_relaxed)) < job.bands;) {
            const int first = k * job.bandRows;
            (*job.band)(first, std::min(job.rows, first + job.bandRows));
            job.done.fetch_add(1, std::memory_order_release);
        }
    }

    void helperLoop() {
        unsigned long seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_generation != seen && m_job; });
                seen = m_generation;
                job = m_job;
            }
            work(*job);
        }
    }

    std::mutex m_running;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<Job> m_job;  // the fill under way
    unsigned long m_generation = 0;
    bool m_started = false;
    int m_helpers = 0;
};

// Fills smaller than this stay on the calling thread (waking helpers costs more than they save).
constexpr long kSharedFillPixels = 512 * 1024;
constexpr int kBandRows = 32;

void blendFillRows(SDL_Surface* surface, const PixelRect& area, const Color4B& color);

}  // namespace

void blendFillArgb8888(SDL_Surface* surface, const PixelRect& area, const Color4B& color) {
    const long pixels = long(area.x1 - area.x0) * long(area.y1 - area.y0);
    if (pixels < kSharedFillPixels) {
        blendFillRows(surface, area, color);
        return;
    }
    RowHelpers::get().run(area.y1 - area.y0, kBandRows, [&](int first, int last) {
        blendFillRows(surface, PixelRect{area.x0, area.y0 + first, area.x1, area.y0 + last}, color);
    });
}

namespace {

void blendFillRows(SDL_Surface* surface, const PixelRect& area, const Color4B& color) {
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

}  // namespace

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
