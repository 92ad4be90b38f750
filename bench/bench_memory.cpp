// Memory of the app's own screens at 2048x1536, each measured in a fresh process (a forked child
// that builds nothing before it starts, so no earlier benchmark's pictures count), cold:
//   BM_TourPeak                 the desktop program's headless tour (menu, grid, the first
//                               character's lesson written three times, its saving, the writing
//                               sheet, the records browser): peak resident size. Goal <= 200 MB.
//   BM_LessonThroughMenuAndGrid the main menu, the character grid and the first lesson, each built
//                               by the app's own scenes: peak resident size. Goal <= 180 MB.
//   BM_HundredLessons/0         100 different characters of the course one after the other, each
//                               opened as the grid opens it (a new hub scene), written (the third
//                               writing, every stroke traced) and saved, to its writing sheet: heap
//                               in use (mallinfo2) and resident size after the first and after the
//                               last. Goal: resident growth <= 20 MB.
//   BM_HundredLessons/2500      the same over 300 characters of the 2,500-character course
//                               (LIANZI_LARGE_COURSE names the folder tools/coursegen/run --large
//                               made; skipped with a message without it). Goal: heap growth <= 10 MB.
//   build/bench/bench_memory    (the tour needs build/lianzi beside bench/; LIANZI_BIN names another)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/scene/GameViewController.h"
#include "bench/harness/BenchApp.h"
#include "bench/harness/FrameTimer.h"
#include "bench/harness/HeadlessChild.h"
#include "bench/harness/LessonWriting.h"
#include "bench/harness/ProgramPath.h"
#include "bench/harness/TempFolder.h"
#include "engine/scene/Director.h"

using namespace engine;
using lianzi::bench::BenchApp;
using lianzi::bench::FrameTimer;

using lianzi::bench::TempFolder;

using lianzi::bench::programPath;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;

struct ChildResult {
    bool ok = false;
    double peakMb = 0;
    std::vector<double> figures;  // what the child wrote back
};

// Runs `work` in a forked child with its output dropped; the child's peak resident size comes from
// the kernel (wait4), the figures it returns through a pipe.
ChildResult inChild(const std::function<std::vector<double>()>& work) {
    int fds[2];
    ChildResult result;
    if (::pipe(fds) != 0) return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        lianzi::bench::setUpHeadlessChild();
        const std::vector<double> figures = work();
        const ssize_t bytes = ssize_t(figures.size() * sizeof(double));
        const bool written = ::write(fds[1], figures.data(), size_t(bytes)) == bytes;
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return result;
    }
    double value = 0;
    while (::read(fds[0], &value, sizeof value) == ssize_t(sizeof value)) result.figures.push_back(value);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return result;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.peakMb = double(usage.ru_maxrss) / 1024.0;
    return result;
}

// Runs the program with its output dropped; the peak resident size in MB, or -1.
double programPeakMb(const std::vector<std::string>& args) {
    const ChildResult r = inChild([&] {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
        return std::vector<double>{};
    });
    return r.ok ? r.peakMb : -1;
}

void steps(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->step(FrameTimer::kFrame);
}

void BM_TourPeak(benchmark::State& state) {
    const std::string program = programPath();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError(("no program at " + program + " (LIANZI_BIN names it)").c_str());
        return;
    }
    const TempFolder folder("lianzi-bench-memory");
    const std::string& root = folder.path();
    const std::vector<std::string> args = {program,       "--headless",   "--size",     "2048x1536",
                                           "--tour",      root + "/tour", "--data-dir", root + "/data",
                                           "--cache-dir", root + "/cache"};
    double peak = 0;
    for (auto _ : state) {
        peak = programPeakMb(args);
        if (peak < 0) {
            state.SkipWithError("the headless tour failed");
            break;
        }
    }
    state.counters["peak_mb"] = peak;
}

void BM_LessonThroughMenuAndGrid(benchmark::State& state) {
    ChildResult r;
    for (auto _ : state) {
        r = inChild([] {
            FrameTimer timer(kWidth, kHeight);
            BenchApp app;
            timer.run(createMainMenuScene(), 60);
            gotoScreen(AppScreen::LevelSelect);
            steps(60);
            Director::getInstance()->replaceScene(GameViewController::sceneWithLevel(0));
            steps(120);
            return std::vector<double>{BenchApp::residentMb()};
        });
        if (!r.ok || r.figures.size() != 1) {
            state.SkipWithError("the child run failed");
            break;
        }
    }
    state.counters["peak_mb"] = r.peakMb;
    if (!r.figures.empty()) state.counters["resident_mb"] = r.figures[0];
}

// Arg 0: the course, 100 lessons; arg 2500: the 2,500-character course, 300 lessons.
void BM_HundredLessons(benchmark::State& state) {
    const bool large = state.range(0) == 2500;
    const char* largeCourse = std::getenv("LIANZI_LARGE_COURSE");
    if (large &&
        (!largeCourse || !*largeCourse ||
         !std::filesystem::exists(std::string(largeCourse) + "/data/qiaolumen/LetterStructure~ipad.plist"))) {
        state.SkipWithError(
            "no 2,500-character course: LIANZI_LARGE_COURSE names the folder tools/coursegen/run --large "
            "makes");
        return;
    }
    const int lessons = large ? 300 : 100;
    ChildResult r;
    for (auto _ : state) {
        r = inChild([&] {
            if (large) ::setenv("LIANZI_BENCH_COURSE", largeCourse, 1);
            FrameTimer timer(kWidth, kHeight);
            BenchApp app;
            const int count = gameState().arrayWords ? int(gameState().arrayWords->count()) : 0;
            std::vector<double> figures;
            timer.run(GameViewController::sceneWithLevel(0), 2);
            int written = 0;
            for (int level = 0; level < lessons && level < count; ++level) {
                if (!lianzi::bench::writeAndSave(level)) break;
                ++written;
                if (level == 0) {
                    figures.push_back(lianzi::bench::heapInUseMb());
                    figures.push_back(BenchApp::residentMb());
                }
            }
            figures.push_back(lianzi::bench::heapInUseMb());
            figures.push_back(BenchApp::residentMb());
            figures.push_back(written);
            figures.push_back(count);
            return figures;
        });
        if (!r.ok || r.figures.size() != 6 || r.figures[4] < lessons) {
            state.SkipWithError(
                "the child run failed, a lesson was not written and saved, or the course is short");
            break;
        }
    }
    if (r.figures.size() == 6) {
        state.counters["lessons"] = r.figures[4];
        state.counters["characters"] = r.figures[5];
        state.counters["heap_first_mb"] = r.figures[0];
        state.counters["heap_last_mb"] = r.figures[2];
        state.counters["heap_growth_mb"] = r.figures[2] - r.figures[0];
        state.counters["first_mb"] = r.figures[1];
        state.counters["last_mb"] = r.figures[3];
        state.counters["growth_mb"] = r.figures[3] - r.figures[1];
        state.counters["peak_mb"] = r.peakMb;
    }
}

}  // namespace

BENCHMARK(BM_TourPeak)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_LessonThroughMenuAndGrid)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_HundredLessons)->Arg(0)->Arg(2500)->Unit(benchmark::kSecond)->Iterations(1);
