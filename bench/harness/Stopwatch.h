#pragma once
// The two clocks the frame benchmarks read: wall time, and the calling thread's own processor time
// (on a loaded machine a frame's wall time also holds the time other programs had the core; the
// thread's processor time does not).

#include <time.h>

#include <chrono>

namespace lianzi::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The calling thread's processor time so far, in ms.
inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

}  // namespace lianzi::bench
