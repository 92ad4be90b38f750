// Saving the third writing at 2048 x 1536, in the real lesson: every frame from the last stroke to
// the writing sheet against the lesson's normal frame of the same run (goal: the longest <= 2 x the
// normal one), cold and warm; the record's insert alone; and what encoding the PNG in a frame
// would cost.
//   build/bench/bench_save_writing   (counters: longest_ms, normal_ms, ratio, slowest_frame; the
//   cpu_ ones count the main thread's processor time only, steadier on a loaded machine;
//   sheet_steady_cpu_ms: the settled sheet's frame, beside the goal)
//   LIANZI_BENCH_VERBOSE=1 lists every frame

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/ObjString.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/StrokeChecker.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "bench/harness/BenchApp.h"
#include "bench/harness/FrameTimer.h"
#include "bench/harness/LessonWriting.h"
#include "bench/harness/Stopwatch.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
constexpr float kFrame = 1.0f / 60;

using lianzi::bench::Clock;
using lianzi::bench::msSince;
using lianzi::bench::sheetShows;
using lianzi::bench::strokePath;
using lianzi::bench::threadCpuMs;

// The app around the lesson, with the records file open from the start, as the app's launch leaves it.
struct App : lianzi::bench::BenchApp {
    App() { recoverWordSaves(); }
};

// From the last stroke of the third writing to the writing sheet, in one run of the real lesson
// (the hub scene and the lesson view built by the app's own code, mode 1 as the child reaches it):
// the frame that accepts the last stroke (the reward panel is built, the save requested), the
// save's stages (drawing, read-back, hand-over), the reward's three seconds, the writing sheet's
// first frames. The normal frame is the median of the frames in which the child traced the strokes
// before, in the same run. Goal: the longest frame <= 2 x the normal one.
struct SaveFrames {
    double longest = 0, normal = 0;
    double cpuLongest = 0, cpuNormal = 0;  // the same in the main thread's processor time
    double modeFrame = 0;                  // the frame in which the third writing begins
    int slowest = -1;                      // frame number after the last stroke
    bool sheet = false;
    double cpuSheetSteady = 0;  // the settled sheet's frame (median), not part of the goal
};

SaveFrames lastStrokeToSheet(lianzi::bench::FrameTimer& timer, int level) {
    Director* director = Director::getInstance();
    EventDispatcher* input = director->getEventDispatcher();
    UIViewXuehanzi* lesson = UIViewXuehanzi::sharedUIViewXuehanzi();
    const bool verbose = std::getenv("LIANZI_BENCH_VERBOSE") != nullptr;
    SaveFrames out;
    timer.run(GameViewController::sceneWithLevel(level));
    {
        const auto t = Clock::now();
        lesson->setMode(1);
        director->step(kFrame);
        out.modeFrame = msSince(t);
    }
    const int strokes = int(lesson->getWord()->strokeCount());
    std::vector<double> tracing, tracingCpu;
    std::vector<Vec2> path;
    for (int k = 0; k < strokes; ++k) {
        path = strokePath(lesson);
        input->dispatchTouchBegan(0, path.front());
        director->step(kFrame);
        for (size_t i = 1; i < path.size(); ++i) {
            input->dispatchTouchMoved(0, path[i]);
            const auto t = Clock::now();
            const double c = threadCpuMs();
            director->step(kFrame);
            tracingCpu.push_back(threadCpuMs() - c);
            tracing.push_back(msSince(t));
        }
        if (k + 1 < strokes) {
            input->dispatchTouchEnded(0, path.back());
            director->step(kFrame);
        }
    }
    out.normal = lianzi::bench::FrameTimer::median(tracing);
    out.cpuNormal = lianzi::bench::FrameTimer::median(tracingCpu);
    // Until the sheet has drawn a few frames (10 s of frames at most). The host hands a frame's
    // input over before the frame's step: the last stroke's end (the stroke judged, the reward
    // built, the save asked for) belongs to the first frame.
    int sheetFrames = 0;
    for (int frame = 0; sheetFrames < 5 && frame < 600; ++frame) {
        const auto t = Clock::now();
        const double c = threadCpuMs();
        if (frame == 0) input->dispatchTouchEnded(0, path.back());
        director->step(kFrame);
        const double ms = msSince(t), cpu = threadCpuMs() - c;
        out.cpuLongest = std::max(out.cpuLongest, cpu);
        if (verbose)
            std::fprintf(stderr, "frame %d %.1f ms (%.1f ms cpu)%s\n", frame, ms, cpu,
                         sheetShows() ? " (sheet)" : "");
        if (ms > out.longest) out.longest = ms, out.slowest = frame;
        sheetFrames += sheetShows();
        // The worker writes in real time; frames come at about the app's pace.
        if (WordSaver::current()->pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    out.sheet = sheetFrames > 0;
    // The sheet once it has settled (not part of the goal): frames 30-59 after it first showed, at
    // about the app's pace.
    std::vector<double> steadyCpu;
    for (int frame = 0; out.sheet && frame < 60; ++frame) {
        const double c = threadCpuMs();
        director->step(kFrame);
        if (frame >= 30) steadyCpu.push_back(threadCpuMs() - c);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    out.cpuSheetSteady = steadyCpu.empty() ? 0 : lianzi::bench::FrameTimer::median(steadyCpu);
    AutoreleasePool::getInstance().clear();
    return out;
}

// Arg 0: cold, the first save of the process (run once): the picture target is made in the frame
// the third writing begins (mode1_frame_ms), the reward's turned copies were made by the lesson's
// own background effect. Arg 1: warm, later saves of the same run.
void BM_LastStrokeToSheet(benchmark::State& state) {
    lianzi::bench::FrameTimer timer(kWidth, kHeight);
    App app;
    const int level = UIViewXuehanzi::sharedUIViewXuehanzi()->getLevelOfKeyZi("ri4_cn");
    const bool warm = state.range(0) == 1;
    static bool saved = false;
    if (warm && !saved) saved = lastStrokeToSheet(timer, level).sheet;  // untimed
    std::vector<double> longest, normal, ratios, modeFrames, cpuRatios, cpuLongest, cpuNormal, sheetSteady;
    int slowest = -1;
    for (auto _ : state) {
        const SaveFrames f = lastStrokeToSheet(timer, level);
        saved = true;
        if (!f.sheet) {
            state.SkipWithError("the writing sheet never came");
            return;
        }
        state.SetIterationTime(f.longest / 1000.0);
        longest.push_back(f.longest);
        normal.push_back(f.normal);
        ratios.push_back(f.longest / f.normal);
        modeFrames.push_back(f.modeFrame);
        cpuLongest.push_back(f.cpuLongest);
        cpuNormal.push_back(f.cpuNormal);
        cpuRatios.push_back(f.cpuLongest / f.cpuNormal);
        sheetSteady.push_back(f.cpuSheetSteady);
        slowest = f.slowest;
    }
    state.counters["longest_ms"] = lianzi::bench::FrameTimer::median(longest);
    state.counters["normal_ms"] = lianzi::bench::FrameTimer::median(normal);
    state.counters["ratio"] = lianzi::bench::FrameTimer::median(ratios);
    state.counters["ratio_worst"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["slowest_frame"] = slowest;
    state.counters["cpu_longest_ms"] = lianzi::bench::FrameTimer::median(cpuLongest);
    state.counters["cpu_normal_ms"] = lianzi::bench::FrameTimer::median(cpuNormal);
    state.counters["cpu_ratio"] = lianzi::bench::FrameTimer::median(cpuRatios);
    state.counters["sheet_steady_cpu_ms"] = lianzi::bench::FrameTimer::median(sheetSteady);
    // Where the picture target of a cold save is made instead.
    state.counters["mode1_frame_ms"] = lianzi::bench::FrameTimer::median(modeFrames);
}

// The main-thread part of recording: one row added to the records database (its own transaction,
// committed to disk) with the display rectangle unchanged.
void BM_AddRecord(benchmark::State& state) {
    lianzi::bench::FrameTimer timer(kWidth, kHeight);
    App app;
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    store->setDispRect(Rect(776, 168, 1200, 1200));
    RefPtr<PicInfo> word = PicInfo::create();
    word->keyZi = "ri4_cn";
    word->title = "letter_ri4";
    word->ziHistory = app.folder() + "/history.png";
    store->addItem(word);
    for (auto _ : state) store->addItem(word);
    if (store->getAllItemByZi("ri4_cn")->count() != size_t(state.iterations()) + 1)
        state.SkipWithError("the records did not reach the database");
}

// What writing the PNG in the frame itself would cost.
void BM_EncodePngOnMainThread(benchmark::State& state) {
    ImageData picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.rgba.assign(size_t(kWidth) * kHeight * 4, 0);
    // Mostly transparent with a sheet-sized paper area, as the saved writing is.
    for (int y = 168; y < 1368; ++y)
        for (int x = 776; x < 1976; ++x) {
            uint8_t* p = &picture.rgba[(size_t(y) * kWidth + x) * 4];
            p[0] = 250, p[1] = 244, p[2] = 230, p[3] = 255;
            if ((x / 40 + y / 40) % 7 == 0) p[0] = 220, p[1] = 20, p[2] = 20;
        }
    const std::string path = "/tmp/lianzi-bench-encode.png";
    for (auto _ : state) benchmark::DoNotOptimize(Image::savePng(picture, path));
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_LastStrokeToSheet)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastStrokeToSheet)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRecord)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePngOnMainThread)->Iterations(3)->Unit(benchmark::kMillisecond);
