// Course load: the stroke-data list read and turned into the course (every character with its
// strokes, demonstration points and guides), as the first main menu of a run does, at 2048x1536.
// Goals: <= 30 ms for the app's course (about 300 characters), <= 1 s for the whole data set
// (about 9,500 characters).
//   build/bench/bench_course_load
//   LIANZI_ALL_COURSE=DIR/data/qiaolumen/LetterStructure~ipad.plist build/bench/bench_course_load
// The whole data set comes from tools/coursegen/run --all DIR --binary (scripts/bench makes it);
// without LIANZI_ALL_COURSE that benchmark is skipped with a note.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/GameState.h"
#include "Classes/scene/game/GuankaParser.h"
#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

void clearCourse() {
    if (g_arrayWords) g_arrayWords->release();
    g_arrayWords = nullptr;
    AutoreleasePool::getInstance().clear();
}

void loadCourse(benchmark::State& state, const std::string& file) {
    setLogSink([](const std::string&) {});
    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    Director::getInstance()->setWinSize(Size(2048, 1536));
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

// The stroke-data list alone, read into values (the first half of a load).
void BM_CourseFileRead(benchmark::State& state) {
    setLogSink([](const std::string&) {});
    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    size_t keys = 0;
    for (auto _ : state) {
        auto map = std::make_unique<ValueMap>(FileUtils::getInstance()->getValueMapFromFile(GuankaParser::kCourseFile));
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

void BM_WholeDataSetLoad(benchmark::State& state) {
    const char* file = std::getenv("LIANZI_ALL_COURSE");
    if (!file || !*file || !FileUtils::getInstance()->isFileExist(file)) {
        state.SkipWithError("LIANZI_ALL_COURSE names no file (tools/coursegen/run --all DIR --binary makes it)");
        for (auto _ : state) {
        }
        return;
    }
    loadCourse(state, file);
}

}  // namespace

BENCHMARK(BM_CourseFileRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CourseLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeDataSetLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
