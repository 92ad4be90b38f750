// Screens standing still at 2048 x 1536 (and the menu at 1024 x 768), with frames drawn and
// presented only when something moves, as the desktop window draws them: frames presented a
// second and the processor share of a 60 Hz loop (the process's processor time, workers included,
// over ten seconds of frames, against ten seconds), beside the same screen drawn every frame in
// the same run. Warm: each screen has stood untouched for eighteen seconds of frames before (the
// background sparkles rest after ten). Goal: a screen with nothing moving (settings, records, the
// writing sheet with its sparkles settled, the app center with its lists failed and the parental
// gate over settings: panels over the main menu, whose title floats for ever under them) presents
// at most one frame a second. The lesson's hint markers blink for ever and the menu's title
// floats: they are not still screens.
//   build/bench/bench_idle_frames   (counters: presented_per_s, cpu_share_pct, and the same
//   drawing every frame: always_presented_per_s, always_cpu_share_pct)

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "Classes/GameState.h"
#include "Classes/common/ParentalGateViewController.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/MoreAppViewController.h"
#include "Classes/scene/SettingViewController.h"
#include "bench/harness/BenchApp.h"
#include "bench/harness/FrameTimer.h"
#include "bench/harness/LessonWriting.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;
using lianzi::bench::BenchApp;
using lianzi::bench::FrameTimer;

namespace {

enum Screen { kMenu, kSettings, kRecords, kLesson, kSheet, kAppCenter, kGate };
constexpr int kSeconds = 10;

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void steps(int n) {
    for (int i = 0; i < n; ++i) Director::getInstance()->step(FrameTimer::kFrame);
}

struct Still {
    double presentedPerSecond = 0, cpuShare = 0;
};

Still standStill() {
    Director* director = Director::getInstance();
    const unsigned long drawn = director->getDrawnFrames();
    const double cpu = processCpuSeconds();
    steps(kSeconds * 60);
    return {double(director->getDrawnFrames() - drawn) / kSeconds,
            (processCpuSeconds() - cpu) / kSeconds * 100};
}

bool showScreen(Screen screen, FrameTimer& timer) {
    switch (screen) {
        case kMenu:
            timer.run(createMainMenuScene(), 2);
            return true;
        case kSettings:
            timer.run(createMainMenuScene(), 60);
            if (SettingViewController* settings = SettingViewController::create()) {
                settings->show();
                return true;
            }
            return false;
        case kRecords:
            // One writing saved first, so the browser has a day and a picture to show.
            timer.run(createMainMenuScene(), 2);
            if (!lianzi::bench::writeAndSave(0)) return false;
            gotoScreen(AppScreen::ZiHistory);
            return true;
        case kLesson:
            timer.run(GameViewController::sceneWithLevel(0), 2);
            return true;
        case kSheet:
            timer.run(createMainMenuScene(), 2);
            return lianzi::bench::writeAndSave(0);
        case kAppCenter: {
            // No server here: its lists fail and it shows the retry, once the requests have ended.
            timer.run(createMainMenuScene(), 60);
            MoreAppViewController::sharedMoreAppViewController()->show();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (engine::HttpTransport::runningWorkerCount() > 0 &&
                   std::chrono::steady_clock::now() < end) {
                steps(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return MoreAppViewController::sharedMoreAppViewController()->getParent() != nullptr;
        }
        case kGate:
            // As the stroke-direction row of settings asks it.
            timer.run(createMainMenuScene(), 60);
            if (SettingViewController* settings = SettingViewController::create()) settings->show();
            ParentalGateViewController::ask([] {});
            return ParentalGateViewController::current() != nullptr;
    }
    return false;
}

void BM_IdleScreen(benchmark::State& state) {
    const Screen screen = Screen(state.range(0));
    const int width = int(state.range(1)), height = width * 3 / 4;
    FrameTimer timer(width, height);
    BenchApp app;
    if (!showScreen(screen, timer)) {
        state.SkipWithError("the screen did not come");
        return;
    }
    Director* director = Director::getInstance();
    Still on, always;
    for (auto _ : state) {
        director->setDrawOnlyWhenChanged(true);
        // Settles: panels in, pictures decoded, the sparkles at rest (ten seconds untouched, then
        // the last ones' six seconds).
        steps(int(Director::kAmbientRestAfter + 8) * 60);
        on = standStill();
        director->setDrawOnlyWhenChanged(false);
        always = standStill();
        state.SetIterationTime(on.cpuShare / 100 * kSeconds);
    }
    state.counters["presented_per_s"] = on.presentedPerSecond;
    state.counters["cpu_share_pct"] = on.cpuShare;
    state.counters["always_presented_per_s"] = always.presentedPerSecond;
    state.counters["always_cpu_share_pct"] = always.cpuShare;
}

}  // namespace

// Args: the screen (0 menu, 1 settings, 2 records, 3 lesson, 4 writing sheet, 5 app center, 6 the
// parental gate over settings), the window width.
BENCHMARK(BM_IdleScreen)
    ->Args({kMenu, 2048})
    ->Args({kMenu, 1024})
    ->Args({kSettings, 2048})
    ->Args({kRecords, 2048})
    ->Args({kLesson, 2048})
    ->Args({kLesson, 1024})
    ->Args({kSheet, 2048})
    ->Args({kAppCenter, 2048})
    ->Args({kGate, 2048})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
