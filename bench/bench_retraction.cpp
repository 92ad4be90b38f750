// A slow wrong stroke retracting in the real lesson at 2048 x 1536: the lesson screen built by
// GameViewController for 日 (mode 0, markers shown), a 1,000-point stroke written one move a frame
// (a long arc over the sheet, rejected as far longer than the stroke), then every frame of its
// retraction. Warm: the lesson has been built and drawn for four seconds before anything is timed.
// Goal: every retraction frame at most 1.5 x a normal lesson frame (the median idle lesson frame).
//   build/bench/bench_retraction   (counters: normal_ms, normal_max_ms, max_ms, median_ms, ratio, frames;
//   the cpu_ ones count the main thread's processor time only, steadier on a loaded machine)
//   LIANZI_BENCH_VERBOSE=1 prints every retraction frame's milliseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/ObjString.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "bench/harness/BenchApp.h"
#include "bench/harness/FrameTimer.h"
#include "bench/harness/Stopwatch.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr float kFrame = 1.0f / 60;
constexpr int kStrokePoints = 1000;

using lianzi::bench::Clock;
using lianzi::bench::msSince;
using lianzi::bench::threadCpuMs;

// An arc of one and a half turns over the middle of the writing sheet, points about 3 units apart.
std::vector<Vec2> slowArc(const Rect& sheet) {
    std::vector<Vec2> points;
    const Vec2 centre(sheet.getMidX(), sheet.getMidY());
    const float pi = 3.14159265f;
    for (int i = 0; i < kStrokePoints; ++i) {
        const float t = float(i) / (kStrokePoints - 1);
        const float angle = 3 * pi * t;
        const float radius = sheet.size.height * (0.15f + 0.2f * t);
        points.push_back(centre + Vec2(radius * std::cos(angle), radius * std::sin(angle)));
    }
    return points;
}

void BM_RetractSlowStroke(benchmark::State& state) {
    lianzi::bench::FrameTimer timer(kWidth, kHeight);
    lianzi::bench::BenchApp app;
    Director* director = Director::getInstance();
    EventDispatcher* input = director->getEventDispatcher();
    UIViewXuehanzi* lesson = UIViewXuehanzi::sharedUIViewXuehanzi();
    const int level = lesson->getLevelOfKeyZi("ri4_cn");
    double normal = 0, normalMax = 0, worst = 0, median = 0, frames = 0;
    double cpuNormal = 0, cpuWorst = 0;
    for (auto _ : state) {
        timer.run(GameViewController::sceneWithLevel(level));
        for (int i = 0; i < 240; ++i) director->step(kFrame);  // markers and hints shown
        const std::vector<double> idle = timer.frameTimesMs(120);
        normal = lianzi::bench::FrameTimer::median(idle);
        normalMax = *std::max_element(idle.begin(), idle.end());
        std::vector<double> idleCpu;
        for (int i = 0; i < 120; ++i) {
            const double c = threadCpuMs();
            director->step(kFrame);
            idleCpu.push_back(threadCpuMs() - c);
        }
        cpuNormal = lianzi::bench::FrameTimer::median(idleCpu);

        UIViewWordWrite* pad = lesson->getPad();
        const Rect sheet(pad->getPosition(), pad->getContentSize());
        const std::vector<Vec2> arc = slowArc(sheet);
        input->dispatchTouchBegan(0, arc.front());
        director->step(kFrame);
        for (size_t i = 1; i < arc.size(); ++i) {
            input->dispatchTouchMoved(0, arc[i]);
            director->step(kFrame);
        }
        input->dispatchTouchEnded(0, arc.back());
        if (!pad->isFailing()) {
            state.SkipWithError("the stroke was not rejected");
            break;
        }
        std::vector<double> times, cpuTimes;
        while (pad->isFailing() && times.size() < 1000) {
            const auto start = Clock::now();
            const double c = threadCpuMs();
            director->step(kFrame);
            cpuTimes.push_back(threadCpuMs() - c);
            times.push_back(msSince(start));
        }
        if (std::getenv("LIANZI_BENCH_VERBOSE"))
            for (size_t i = 0; i < times.size(); ++i)
                std::fprintf(stderr, "%.1f/%.1f ", times[i], cpuTimes[i]);
        worst = *std::max_element(times.begin(), times.end());
        cpuWorst = *std::max_element(cpuTimes.begin(), cpuTimes.end());
        median = lianzi::bench::FrameTimer::median(times);
        frames = double(times.size());
        state.SetIterationTime(worst / 1000.0);
        AutoreleasePool::getInstance().clear();
    }
    state.counters["normal_ms"] = normal;
    state.counters["normal_max_ms"] = normalMax;  // the machine's own noise on idle frames
    state.counters["max_ms"] = worst;
    state.counters["median_ms"] = median;
    state.counters["ratio"] = normal > 0 ? worst / normal : 0;
    state.counters["frames"] = frames;
    state.counters["cpu_normal_ms"] = cpuNormal;
    state.counters["cpu_max_ms"] = cpuWorst;
    state.counters["cpu_ratio"] = cpuNormal > 0 ? cpuWorst / cpuNormal : 0;
}

}  // namespace

BENCHMARK(BM_RetractSlowStroke)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
