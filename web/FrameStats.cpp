/*
 * Keeps running totals over the whole measuring window, and a bounded list of frame times from
 * which the median is picked on request.
 */
#include "web/FrameStats.h"

#include <emscripten.h>

#include <algorithm>

namespace lianzi::web {

void FrameStats::record(double frameMs) {
    // performance.now() counts from the start of the page's navigation.
    if (firstFrameAtMs < 0) firstFrameAtMs = EM_ASM_DOUBLE({ return performance.now(); });
    ++frames;
    totalMs += frameMs;
    worstMs = std::max(worstMs, frameMs);
    // At 4096 entries the oldest 2048 go in one move, not one per frame; the totals still count
    // them.
    if (times.size() >= kKept) times.erase(times.begin(), times.begin() + kKept / 2);
    times.push_back(frameMs);
}

void FrameStats::reset() {
    frames = 0;
    totalMs = 0;
    worstMs = 0;
    times.clear();
}

double FrameStats::medianMs() {
    if (times.empty()) return 0;
    std::vector<double> sorted = times;
    // For an even count this is the upper middle: 1, 2, 3, 4 gives 3.
    const auto mid = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
    std::nth_element(sorted.begin(), mid, sorted.end());
    return *mid;
}

}  // namespace lianzi::web
