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
// Goal: the lesson frame <= 4 x the full-window copy at both sizes.
#include <benchmark/benchmark.h>

#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/game/WriteEndViewController.h"
#include "bench/harness/BenchApp.h"
#include "bench/harness/FrameTimer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;
using lianzi::bench::BenchApp;
using lianzi::bench::FrameTimer;

namespace {

void BM_FullWindowCopy(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    const Size win = Director::getInstance()->getWinSize();
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create("ui/common/main_bg.png");
    s->setAnchorPoint(Vec2(0, 0));
    s->setScaleX(win.width / s->getContentSize().width);
    s->setScaleY(win.height / s->getContentSize().height);
    scene->addChild(s);
    timer.run(scene);
    timer.measure(state);
}

void BM_LessonFrame(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    BenchApp app;
    // Four seconds: the markers' hint timer has fired and the background effect has filled up.
    timer.run(GameViewController::sceneWithLevel(0), 240);
    timer.measure(state);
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
