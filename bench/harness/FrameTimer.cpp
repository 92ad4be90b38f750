/*
 * Drives the shared Director by hand and times its steps with a steady clock. The constructor
 * gives the director an offscreen renderer, run() puts a scene on it and takes the untimed steps,
 * and the timing methods then step that same scene onward, so each measurement continues from the
 * state the last one left. The destructor destroys the director, so scenes do not outlive the
 * timer's use.
 */
#include "bench/harness/FrameTimer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace lianzi::bench {

FrameTimer::FrameTimer(int width, int height) {
    // LIANZI_BENCH_COURSE names a course folder searched before the resources, as --course does.
    std::vector<std::string> paths;
    // An empty variable counts as unset, so no empty search path is added.
    if (const char* course = std::getenv("LIANZI_BENCH_COURSE"); course && *course) paths.push_back(course);
    paths.push_back(LIANZI_RESOURCES_DIR);
    FileUtils::getInstance()->setSearchPaths(paths);
    Director::getInstance()->setRenderer(createRenderer(RendererKind::Offscreen, width, height));
    Director::getInstance()->setAnimationInterval(1.0 / 60.0);
}

FrameTimer::~FrameTimer() {
    // Pending saves finish before the director and the texture cache are taken down; the pool is
    // cleared last, dropping references still held there.
    RenderTexture::waitForPendingSaves();
    Director::destroyInstance();
    TextureCache::destroyInstance();
    AutoreleasePool::getInstance().clear();
}

void FrameTimer::run(Scene* scene, int warmUp) {
    Director* d = Director::getInstance();
    if (d->getRunningScene())
        d->replaceScene(scene);
    else
        d->runWithScene(scene);
    // Even a warmUp of 0 takes one step, so the scene's first step is never timed.
    for (int i = 0; i < std::max(1, warmUp); ++i) d->step(kFrame);
}

std::vector<double> FrameTimer::frameTimesMs(int frames) {
    std::vector<double> times;
    times.reserve(frames);
    Director* d = Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        d->step(kFrame);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return times;
}

double FrameTimer::medianFrameMs(int frames) {
    return median(frameTimesMs(frames));
}

void FrameTimer::measure(benchmark::State& state) {
    std::vector<double> times;
    Director* d = Director::getInstance();
    // Read after the warm-up, so only frames drawn in the loop below count towards the share.
    const unsigned long drawnBefore = d->getDrawnFrames();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        d->step(kFrame);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
    }
    state.counters["median_ms"] = median(times);
    state.counters["presented"] = presentedShare(drawnBefore, times.size());
}

double FrameTimer::presentedShare(unsigned long drawnBefore, size_t steps) {
    if (steps == 0) return 0;
    // With 120 steps and 30 frames drawn since drawnBefore, the share is 0.25.
    return double(Director::getInstance()->getDrawnFrames() - drawnBefore) / double(steps);
}

double FrameTimer::median(std::vector<double> values) {
    if (values.empty()) return 0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + mid, values.end());
    double m = values[mid];
    // After nth_element nothing before mid is larger than values[mid], so the largest of that part
    // is the other middle value: {4, 1, 3, 2} gives (3 + 2) / 2 = 2.5.
    if (values.size() % 2 == 0) m = (m + *std::max_element(values.begin(), values.begin() + mid)) / 2;
    return m;
}

}  // namespace lianzi::bench
