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
}

void FrameStats::reset() {
    frames = 0;
    totalMs = 0;
    worstMs = 0;
}

}  // namespace lianzi::web
