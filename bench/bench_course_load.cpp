// Course load: the stroke-data list read and turned into the course, as the first main menu of a
// run does, at 2048x1536. A character's strokes, demonstration points and guides are built when it
// is first asked for them (its lesson opens): BM_CharacterStrokesFirstUse times that.
// Goals: <= 30 ms for the app's course, <= 300 ms for 2,500 characters, <= 1 s and <= 300 MB for
// the whole data set (about 9,500 characters).
//   BM_CourseLoadFreshProcess/N   cold, as the app pays it: a forked child that has loaded nothing
//                                 times its first load (N = 0 the app's course, 2500 the
//                                 2,500-character course of tools/coursegen/run --large DIR, its
//                                 list named by LIANZI_LARGE_COURSE=DIR, 1 the whole data set);
//                                 its resident size before and after, and its peak.
//   BM_CourseFileRead, BM_CourseLoad   warm (the same process again and again), for profiling.
//   build/bench/bench_course_load
//   LIANZI_ALL_COURSE=DIR/data/qiaolumen/LetterStructure~ipad.plist build/bench/bench_course_load
// The whole data set comes from tools/coursegen/run --all DIR --binary (scripts/bench makes it).
// Without LIANZI_ALL_COURSE or LIANZI_LARGE_COURSE those benchmarks are skipped with a note.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "bench/harness/BenchApp.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistReader.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

void clearCourse() {
    gameState().arrayWords = nullptr;
    AutoreleasePool::getInstance().clear();
}

void setUpLoader() {
    setLogSink([](const std::string&) {});
    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    Director::getInstance()->setWinSize(Size(2048, 1536));
}

std::string wholeDataSet() {
    const char* file = std::getenv("LIANZI_ALL_COURSE");
    if (!file || !*file || !std::filesystem::exists(file)) return std::string();
    return file;
}

void loadCourse(benchmark::State& state, const std::string& file) {
    setUpLoader();
    int characters = 0;
    for (auto _ : state) {
        auto parser = std::make_unique<GuankaParser>();
        parser->setCourseFile(file);
        characters = parser->parserGuanka();
        benchmark::DoNotOptimize(characters);
        // Dropping the course (the app keeps it for the run) is not part of a load.
        state.PauseTiming();
        parser.reset();
        clearCourse();
        state.ResumeTiming();
    }
    state.counters["characters"] = characters;
    if (characters == 0) state.SkipWithError(("no characters in " + file).c_str());
}

// The stroke-data list alone, read into values (the first half of a load); warm.
void BM_CourseFileRead(benchmark::State& state) {
    setUpLoader();
    size_t keys = 0;
    for (auto _ : state) {
        auto map = std::make_unique<ValueMap>(
            FileUtils::getInstance()->getValueMapFromFile(GuankaParser::kCourseFile));
        keys = map->size();
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.counters["keys"] = double(keys);
}

void BM_CourseLoad(benchmark::State& state) {
    loadCourse(state, GuankaParser::kCourseFile);
}

void BM_CourseLoadFreshProcess(benchmark::State& state) {
    std::string file = GuankaParser::kCourseFile;
    if (state.range(0) == 1) file = wholeDataSet();
    if (state.range(0) == 2500) {
        const char* large = std::getenv("LIANZI_LARGE_COURSE");
        file = large && *large ? std::string(large) + "/" + GuankaParser::kCourseFile : std::string();
        if (!file.empty() && !std::filesystem::exists(file)) file.clear();
    }
    if (file.empty()) {
        state.SkipWithError(
            state.range(0) == 2500
                ? "LIANZI_LARGE_COURSE names no course folder (tools/coursegen/run --large DIR makes it)"
                : "LIANZI_ALL_COURSE names no file (tools/coursegen/run --all DIR --binary makes it)");
        for (auto _ : state) {
        }
        return;
    }
    double figures[4] = {0, 0, 0, 0};  // ms, characters, resident before, resident after (MB)
    double peakMb = 0;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            setUpLoader();
            double out[4];
            out[2] = lianzi::bench::BenchApp::residentMb();
            const auto start = std::chrono::steady_clock::now();
            GuankaParser parser;
            parser.setCourseFile(file);
            out[1] = parser.parserGuanka();
            out[0] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            out[3] = lianzi::bench::BenchApp::residentMb();
            const bool written = ::write(fds[1], out, sizeof out) == ssize_t(sizeof out);
            ::_exit(written ? 0 : 1);
        }
        ::close(fds[1]);
        const bool read = child > 0 && ::read(fds[0], figures, sizeof figures) == ssize_t(sizeof figures);
        ::close(fds[0]);
        int status = 0;
        rusage usage{};
        if (child > 0) ::wait4(child, &status, 0, &usage);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child's load failed");
            break;
        }
        peakMb = double(usage.ru_maxrss) / 1024.0;
        state.SetIterationTime(figures[0] / 1000.0);
    }
    state.counters["characters"] = figures[1];
    state.counters["resident_before_mb"] = figures[2];
    state.counters["resident_after_mb"] = figures[3];
    state.counters["peak_mb"] = peakMb;
}

// Building one character's strokes and guides the first time they are asked for, as a lesson
// opening pays it (every character of the course in turn, on a fresh load each round); warm.
void BM_CharacterStrokesFirstUse(benchmark::State& state) {
    setUpLoader();
    GuankaParser parser;
    parser.setCourseFile(GuankaParser::kCourseFile);
    size_t next = 0, records = 0;
    for (auto _ : state) {
        if (!gameState().arrayWords || next == gameState().arrayWords->count()) {
            state.PauseTiming();
            clearCourse();
            parser.parserGuanka();
            next = 0;
            state.ResumeTiming();
        }
        if (!gameState().arrayWords || gameState().arrayWords->count() == 0) {
            state.SkipWithError("no characters");
            break;
        }
        const size_t strokes = gameState().arrayWords->at<PicInfo>(next++)->strokeCount();
        records += strokes;
        benchmark::DoNotOptimize(strokes);
    }
    state.counters["strokes"] = benchmark::Counter(double(records), benchmark::Counter::kAvgIterations);
    clearCourse();
}

}  // namespace

BENCHMARK(BM_CourseLoadFreshProcess)
    ->Arg(0)
    ->Arg(2500)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_CourseFileRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CourseLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// After the fresh-process runs: their children are forked from a process that has loaded nothing.
BENCHMARK(BM_CharacterStrokesFirstUse)->Unit(benchmark::kMicrosecond);
