// Cost of particle systems at 2048x1536 on the offscreen software renderer. The goal: a full-window
// background effect (the app's "ui/main_bg_effect2.plist") costs at most 1 ms a frame.
//   BM_ParticlesUpdateAndDraw/<n>  one system's update and drawing only (the frame's clear and
//                                   present are not timed); n = maxParticles (0 = as in the file)
//   BM_FrameWithout / BM_FrameWith  whole director frames over a full-window colour layer, for the
//                                   difference the effect makes to a frame

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/harness/FrameTimer.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

using namespace engine;
using lianzi::bench::FrameTimer;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
const char* const kEffect = "ui/main_bg_effect2.plist";

// The effect with `maxParticles` particles (0 = as in the file), filled up by 20 s of simulation.
ParticleSystem* warmedEffect(int maxParticles) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(kEffect);
    ValueMap d = files->getValueMapFromFile(full);
    if (maxParticles > 0) {
        d["maxParticles"] = Value(maxParticles);
        d.erase("emissionRate");
    }
    std::string dir = full.substr(0, full.find_last_of('/'));
    ParticleSystem* system = ParticleSystem::createWithDictionary(d, dir);
    system->setPosition(kWidth / 2, kHeight / 2);
    for (int i = 0; i < 20 * 60; ++i) system->update(FrameTimer::kFrame);
    return system;
}

void BM_ParticlesUpdateAndDraw(benchmark::State& state) {
    FrameTimer timer(kWidth, kHeight);
    Scene* scene = Scene::create();
    ParticleSystem* system = warmedEffect(static_cast<int>(state.range(0)));
    scene->addChild(system);
    timer.run(scene);
    system->unscheduleUpdate();  // stepped here, inside the timed part
    Renderer* renderer = Director::getInstance()->getRenderer();
    std::vector<double> times;
    for (auto _ : state) {
        renderer->beginFrame(Color4B(27, 28, 30, 255));
        const auto start = std::chrono::steady_clock::now();
        system->update(FrameTimer::kFrame);
        scene->visit(*renderer, AffineTransform::IDENTITY, 255);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        renderer->endFrame();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
    }
    state.counters["particles"] = static_cast<double>(system->getParticleCount());
    state.counters["median_ms"] = FrameTimer::median(times);
}
BENCHMARK(BM_ParticlesUpdateAndDraw)
    ->Arg(0)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

Scene* background() {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(27, 28, 30, 255), kWidth, kHeight));
    return scene;
}

void BM_FrameWithout(benchmark::State& state) {
    FrameTimer timer(kWidth, kHeight);
    timer.run(background(), 10);
    timer.measure(state);
}
BENCHMARK(BM_FrameWithout)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FrameWith(benchmark::State& state) {
    FrameTimer timer(kWidth, kHeight);
    Scene* scene = background();
    scene->addChild(warmedEffect(0));
    timer.run(scene, 10);
    timer.measure(state);
}
BENCHMARK(BM_FrameWith)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
