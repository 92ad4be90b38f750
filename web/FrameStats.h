#pragma once
// What the page's frames cost, for the browser test and benchmark (read from JavaScript through
// lianzi_frame_stats(), see web/Probe.cpp): frames run, the time of the first one (milliseconds
// since the page started loading), and the mean, median and worst time spent in the director per
// frame.

#include <vector>

namespace lianzi::web {

struct FrameStats {
    static void record(double frameMs);
    static void reset();  // starts a new measuring window (the first frame's time stays)
    static double medianMs();

    static inline long frames = 0;
    static inline double totalMs = 0;
    static inline double worstMs = 0;
    static inline double firstFrameAtMs = -1;
    // The window's frame times, for the median; the oldest are dropped past kKept.
    static inline std::vector<double> times;
    static constexpr std::size_t kKept = 4096;
};

}  // namespace lianzi::web
