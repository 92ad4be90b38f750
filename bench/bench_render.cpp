// Frame cost of the app's own screens on the offscreen software renderer, at 2048x1536 and
// 1024x768, each built by the screen's own code (warm: the screen is shown and settled before the
// timed frames, so its pictures are loaded and its particle effects have filled up):
//   BM_FullWindowCopy            one full-window opaque picture: the unit of the lesson's goal
//   BM_LessonFrame               the writing lesson of the first character, as the grid opens it
//                                (hub scene, lesson view with its model, guide markers, pad, buttons,
//                                background effect), in mode 0 with the first stroke's markers
//   BM_DialogOverLesson          the app's dialog over that lesson
//   BM_CompletionPanelOverLesson the completion panel's three seconds over that lesson
//   BM_MainMenuFrame             the main menu
// Goal: the lesson frame <= 4 x the full-window copy at both sizes. BM_LessonFrame times a copy
// after each of its frames on the same renderer and reports the ratio of the medians ("copies"),
// which the machine's load moves far less than either figure.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <vector>

#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/game/WriteEndViewController.h"
#include "bench/harness/BenchApp.h"
#include "bench/harness/FrameTimer.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;
using lianzi::bench::BenchApp;
using lianzi::bench::FrameTimer;

namespace {

// The menu's opaque background picture stretched over the window.
Sprite* fullWindow() {
    const Size win = Director::getInstance()->getWinSize();
    Sprite* s = Sprite::create("ui/common/main_bg.png");
    s->setAnchorPoint(Vec2(0, 0));
    s->setScaleX(win.width / s->getContentSize().width);
    s->setScaleY(win.height / s->getContentSize().height);
    return s;
}

void BM_FullWindowCopy(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    Scene* scene = Scene::create();
    scene->addChild(fullWindow());
    timer.run(scene);
    timer.measure(state);
}

// Processor time of this thread, in milliseconds: the software renderer draws on the calling
// thread, so this leaves out the time the shared machine gave to other processes.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct FrameCost {
    double wallMs, cpuMs;
};

template <typename F>
FrameCost timed(F&& frame) {
    const double cpu = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    frame();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            threadCpuMs() - cpu};
}

// One frame of the renderer holding only a full-window opaque picture.
FrameCost fullWindowCopy(Sprite* picture) {
    Renderer& renderer = *Director::getInstance()->getRenderer();
    return timed([&] {
        renderer.beginFrame(Color4B(0, 0, 0, 255));
        picture->visit(renderer, AffineTransform::IDENTITY, 255);
        renderer.endFrame();
    });
}

// Times the running screen's frames; after every 16 of them, 16 frames of a full-window opaque
// copy on the same renderer (the first of each run not kept: it finds the picture out of the
// cache), so that both see the same machine load. Reports both medians in wall time and in the
// thread's processor time, and their ratios ("copies", "copies_cpu": the frame in full-window
// copies; the processor-time ratio is the one a loaded machine moves least).
void measureAgainstCopy(benchmark::State& state, FrameTimer& /*timer*/) {
    RefPtr<Sprite> picture = fullWindow();
    Director* director = Director::getInstance();
    const unsigned long drawnBefore = director->getDrawnFrames();
    std::vector<double> frames, copies, framesCpu, copiesCpu;
    for (auto _ : state) {
        const FrameCost f = timed([&] { director->step(FrameTimer::kFrame); });
        state.SetIterationTime(f.wallMs / 1000.0);
        frames.push_back(f.wallMs);
        framesCpu.push_back(f.cpuMs);
        if (frames.size() % 16 != 0) continue;
        state.PauseTiming();
        fullWindowCopy(picture);
        for (int i = 0; i < 16; ++i) {
            const FrameCost c = fullWindowCopy(picture);
            copies.push_back(c.wallMs);
            copiesCpu.push_back(c.cpuMs);
        }
        state.ResumeTiming();
    }
    if (copies.empty()) {
        const FrameCost c = fullWindowCopy(picture);
        copies.push_back(c.wallMs);
        copiesCpu.push_back(c.cpuMs);
    }
    const double frame = FrameTimer::median(frames), copy = FrameTimer::median(copies);
    const double frameCpu = FrameTimer::median(framesCpu), copyCpu = FrameTimer::median(copiesCpu);
    state.counters["median_ms"] = frame;
    state.counters["copy_ms"] = copy;
    state.counters["copies"] = copy > 0 ? frame / copy : 0;
    state.counters["cpu_ms"] = frameCpu;
    state.counters["copy_cpu_ms"] = copyCpu;
    state.counters["copies_cpu"] = copyCpu > 0 ? frameCpu / copyCpu : 0;
    state.counters["presented"] = FrameTimer::presentedShare(drawnBefore, frames.size());
}

void BM_LessonFrame(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    BenchApp app;
    // Four seconds: the markers' hint timer has fired and the background effect has filled up.
    timer.run(GameViewController::sceneWithLevel(0), 240);
    measureAgainstCopy(state, timer);
}

void BM_DialogOverLesson(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    BenchApp app;
    timer.run(GameViewController::sceneWithLevel(0), 240);
    UIViewAlert::create("退出练习", "亲，确定要离开这个字吗？", {"确定", "取消"});
    for (int i = 0; i < 60; ++i) Director::getInstance()->step(FrameTimer::kFrame);
    timer.measure(state);
}

// Each iteration is one frame of the panel's flight; a new panel starts when one has closed.
void BM_CompletionPanelOverLesson(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    BenchApp app;
    timer.run(GameViewController::sceneWithLevel(0), 240);
    const int frames = int(WriteEndViewController::kDuration * 60) - 10;
    int left = 0;
    std::vector<double> times;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            WriteEndViewController::create()->show();
            Director::getInstance()->step(FrameTimer::kFrame);
            left = frames;
            state.ResumeTiming();
        }
        const std::vector<double> t = timer.frameTimesMs(1);
        state.SetIterationTime(t[0] / 1000.0);
        times.push_back(t[0]);
        --left;
    }
    state.counters["median_ms"] = FrameTimer::median(times);
}

void BM_MainMenuFrame(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    BenchApp app;
    timer.run(createMainMenuScene(), 120);
    timer.measure(state);
}

}  // namespace

#define SIZES ->Args({2048, 1536})->Args({1024, 768})->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FullWindowCopy) SIZES;
BENCHMARK(BM_LessonFrame) SIZES;
BENCHMARK(BM_DialogOverLesson) SIZES;
BENCHMARK(BM_CompletionPanelOverLesson) SIZES;
BENCHMARK(BM_MainMenuFrame) SIZES;
