#pragma once
// Times frames of a scene run headless (offscreen software renderer of an exact window size): each
// frame is one Director::step(1/60). Wall-clock time is measured here only, never in the engine.
//   FrameTimer timer(2048, 1536);
//   timer.run(makeScene());            // the director's first scene
//   timer.measure(state);              // Google Benchmark: one iteration = one frame
//   double ms = timer.medianFrameMs(120);

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace engine {
class Scene;
}

namespace lianzi::bench {

class FrameTimer {
public:
    FrameTimer(int width, int height);
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    // Runs the scene and draws `warmUp` frames that are not timed.
    void run(engine::Scene* scene, int warmUp = 2);
    // Milliseconds of each of `frames` frames.
    std::vector<double> frameTimesMs(int frames);
    double medianFrameMs(int frames);
    // Times one frame per benchmark iteration (use with UseManualTime()); reports the median as the
    // counter "median_ms", and the share of the steps that drew and presented a frame ("presented").
    void measure(benchmark::State& state);
    // Frames presented since `drawnBefore` (Director::getDrawnFrames) per step, over `steps` steps.
    static double presentedShare(unsigned long drawnBefore, size_t steps);

    static double median(std::vector<double> values);
    static constexpr float kFrame = 1.0f / 60.0f;
};

}  // namespace lianzi::bench
