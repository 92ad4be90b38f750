// --check-traces as the program runs it: `lianzi --headless --size 2048x1536 --check-traces FILE`
// started (fork and exec) and timed from exec to its exit, its peak resident size from the kernel.
// FILE is a real trace document written beforehand: for every stroke of every course character,
// the eleven kinds of bench/trace_quality (wobbles of 30 and 60 data units, tremor, a shifted
// stroke, dense and sparse points, another stroke, the first 40 %, a tap, a scribble of all the
// strokes, the stroke reversed), made from the strokes' guide markers with a seeded generator,
// points with two decimals: 24,836 traces, some 32 MB, for the course, as the trace-quality file.
// Cold: a fresh process each run.
//   BM_CheckTracesProgram/N      the first N traces of that file (0: all of them). Goals: at least
//                                10,000 traces a second for the whole program, peak <= 150 MB.
//   BM_CheckTracesLargeCourse    one trace (the right one) of one stroke for each of the 2,500
//                                characters of the larger course (LIANZI_LARGE_COURSE names the
//                                folder tools/coursegen/run --large made; skipped without it), with
//                                --course. Goal: peak <= 150 MB.
//   BM_CheckTracesFile           the file LIANZI_TRACE_FILE names (bench/trace_quality/out/traces.json
//                                after node run.js), when it is set.
//   build/bench/bench_check_traces   (LIANZI_BIN names the program; default build/lianzi)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "bench/harness/FrameTimer.h"
#include "bench/harness/HeadlessChild.h"
#include "bench/harness/ProgramPath.h"
#include "bench/harness/TempFolder.h"
#include "engine/base/Array.h"
#include "tests/support/MarkerPath.h"

using namespace engine;

using lianzi::bench::programPath;

namespace {

constexpr int kHeight = 1536;

// A seeded generator, the same traces on every run.
struct Random {
    uint32_t state = 12345;
    float next() {  // in [-1, 1)
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 23) - 1.0f;
    }
};

std::vector<Point> along(PicInfo* word, size_t stroke, float spacing) {
    return lianzi::test::joinCentres(
        lianzi::test::markerCentres(word, stroke, kHeight),
        [spacing](Point from, Point to) { return std::max(1, int(from.distance(to) / spacing)); });
}

std::vector<Point> wobbled(std::vector<Point> path, float by, Random& random) {
    for (Point& p : path) p += Point(random.next() * by, random.next() * by);
    return path;
}

void writePoints(std::string& out, const std::vector<Point>& points) {
    out += "[";
    char buffer[64];
    for (size_t i = 0; i < points.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%s[%.2f,%.2f]", i ? "," : "", points[i].x, points[i].y);
        out += buffer;
    }
    out += "]";
}

struct TraceFile {
    std::string path;
    size_t traces = 0;
    double megabytes = 0;
};

// Writes the trace document of the course loaded now; all kinds for every stroke, or only the
// right trace of each character's first stroke. At most `limit` traces (0: no limit).
TraceFile writeTraces(const std::string& path, bool allKinds, size_t limit) {
    TraceFile file{path};
    std::ofstream out(path, std::ios::binary);
    out << "{\"traces\": [\n";
    Random random;
    std::string entry;
    const size_t words = gameState().arrayWords ? gameState().arrayWords->count() : 0;
    for (size_t w = 0; w < words; ++w) {
        PicInfo* word = gameState().arrayWords->at<PicInfo>(w);
        const size_t strokes = allKinds ? word->strokeCount() : std::min<size_t>(1, word->strokeCount());
        for (size_t k = 0; k < strokes; ++k) {
            const std::vector<Point> right = along(word, k, 4);
            if (right.empty()) continue;
            std::vector<std::pair<const char*, std::vector<Point>>> kinds;
            kinds.emplace_back("wobble30", wobbled(right, 15, random));
            if (allKinds) {
                kinds.emplace_back("wobble60", wobbled(right, 30, random));
                std::vector<Point> tremor = wobbled(right, 15, random);
                kinds.emplace_back("tremor", wobbled(tremor, 5, random));
                std::vector<Point> shift = wobbled(right, 5, random);
                for (Point& p : shift) p += Point(22, 22);
                kinds.emplace_back("shift", shift);
                kinds.emplace_back("dense", wobbled(along(word, k, 2), 15, random));
                kinds.emplace_back("sparse", wobbled(along(word, k, 18), 15, random));
                kinds.emplace_back("other", wobbled(along(word, (k + 1) % strokes, 4), 15, random));
                kinds.emplace_back(
                    "partial40",
                    std::vector<Point>(right.begin(),
                                       right.begin() + long(std::max<size_t>(1, right.size() * 2 / 5))));
                kinds.emplace_back("tap", std::vector<Point>{right.front()});
                std::vector<Point> scribble;
                for (size_t s = 0; s < strokes; ++s) {
                    const std::vector<Point> part = along(word, s, 4);
                    scribble.insert(scribble.end(), part.begin(), part.end());
                }
                kinds.emplace_back("scribble", wobbled(scribble, 10, random));
                kinds.emplace_back("reversed", std::vector<Point>(right.rbegin(), right.rend()));
            }
            for (const auto& [kind, points] : kinds) {
                if (limit > 0 && file.traces == limit) break;
                entry = file.traces ? ",\n" : "";
                entry += "{\"id\": \"" + word->keyZi + ":" + std::to_string(k) + ":" + kind +
                         "\", \"key\": \"" + word->keyZi + "\", \"stroke\": " + std::to_string(k) +
                         ", \"points\": ";
                writePoints(entry, points);
                entry += "}";
                out << entry;
                ++file.traces;
            }
            word->dropStrokes();
        }
    }
    out << "\n]}\n";
    out.close();
    file.megabytes = double(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    return file;
}

struct Run {
    bool ok = false;
    double seconds = 0, peakMb = 0;
    size_t lines = 0, accepted = 0;
};

// The program from exec to exit, its output counted.
Run runProgram(const std::vector<std::string>& args, const std::string& outFile) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        lianzi::bench::setUpHeadlessChild(outFile);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0) return run;
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    std::ifstream lines(outFile);
    std::string line;
    while (std::getline(lines, line)) {
        ++run.lines;
        run.accepted += line.size() > 9 && line.compare(line.size() - 9, 9, " accepted") == 0;
    }
    return run;
}

void measure(benchmark::State& state, const std::vector<std::string>& args, const TraceFile& file,
             const std::string& outFile) {
    Run run;
    for (auto _ : state) {
        run = runProgram(args, outFile);
        if (!run.ok || run.lines != file.traces) {
            state.SkipWithError("the program failed or printed another number of lines");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["traces"] = double(file.traces);
    state.counters["file_mb"] = file.megabytes;
    state.counters["traces_per_s"] = double(file.traces) / run.seconds;
    state.counters["peak_mb"] = run.peakMb;
    state.counters["accepted"] = double(run.accepted);
}

void clearCourse() {
    gameState().arrayWords = nullptr;
}

const lianzi::bench::TempFolder& folder() {
    static const lianzi::bench::TempFolder f("lianzi-bench-traces");
    return f;
}

// The course's trace document, written once per run of the benchmark program.
const TraceFile& courseTraces() {
    static const TraceFile file = [] {
        lianzi::bench::FrameTimer timer(2048, kHeight);
        clearCourse();
        GuankaParser parser;
        parser.parserGuanka();
        TraceFile f = writeTraces(folder().path() + "/traces.json", true, 0);
        clearCourse();
        return f;
    }();
    return file;
}

void BM_CheckTracesProgram(benchmark::State& state) {
    const std::string program = programPath();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError(("no program at " + program + " (LIANZI_BIN names it)").c_str());
        return;
    }
    TraceFile file = courseTraces();
    if (state.range(0) > 0) {
        // The first N traces as a file of their own.
        std::ifstream in(file.path);
        const std::string path = folder().path() + "/traces-" + std::to_string(state.range(0)) + ".json";
        std::ofstream out(path);
        std::string line;
        size_t n = 0;
        std::getline(in, line);
        out << line << "\n";
        while (n < size_t(state.range(0)) && std::getline(in, line)) {
            if (line.rfind("]}", 0) == 0) break;
            if (!line.empty() && line.back() == ',') line.pop_back();
            out << (n ? ",\n" : "") << line;
            ++n;
        }
        out << "\n]}\n";
        out.close();
        file = {path, n, double(std::filesystem::file_size(path)) / (1024.0 * 1024.0)};
    }
    measure(state, {program, "--headless", "--size", "2048x1536", "--check-traces", file.path}, file,
            folder().path() + "/out.txt");
}

void BM_CheckTracesLargeCourse(benchmark::State& state) {
    const char* large = std::getenv("LIANZI_LARGE_COURSE");
    const std::string program = programPath();
    if (!large || !*large ||
        !std::filesystem::exists(std::string(large) + "/data/qiaolumen/LetterStructure~ipad.plist")) {
        state.SkipWithError(
            "no 2,500-character course: LIANZI_LARGE_COURSE names the folder tools/coursegen/run --large "
            "makes");
        return;
    }
    if (!std::filesystem::exists(program)) {
        state.SkipWithError(("no program at " + program + " (LIANZI_BIN names it)").c_str());
        return;
    }
    ::setenv("LIANZI_BENCH_COURSE", large, 1);
    TraceFile file;
    {
        lianzi::bench::FrameTimer timer(2048, kHeight);
        clearCourse();
        GuankaParser parser;
        parser.parserGuanka();
        file = writeTraces(folder().path() + "/large.json", false, 0);
        clearCourse();
    }
    ::unsetenv("LIANZI_BENCH_COURSE");
    measure(state,
            {program, "--headless", "--size", "2048x1536", "--course", large, "--check-traces", file.path},
            file, folder().path() + "/large-out.txt");
}

void BM_CheckTracesFile(benchmark::State& state) {
    const char* given = std::getenv("LIANZI_TRACE_FILE");
    const std::string program = programPath();
    if (!given || !*given || !std::filesystem::exists(given)) {
        state.SkipWithError("LIANZI_TRACE_FILE names no trace file (bench/trace_quality/out/traces.json)");
        return;
    }
    // Its number of traces: one "id" each.
    TraceFile file{given};
    std::ifstream in(given);
    std::string chunk(1 << 16, '\0');
    size_t ids = 0;
    std::string carry;
    while (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0) {
        const std::string text = carry + chunk.substr(0, size_t(in.gcount()));
        for (size_t at = text.find("\"id\""); at != std::string::npos; at = text.find("\"id\"", at + 4))
            ++ids;
        carry = text.substr(text.size() > 3 ? text.size() - 3 : 0);
    }
    file.traces = ids;
    file.megabytes = double(std::filesystem::file_size(given)) / (1024.0 * 1024.0);
    measure(state, {program, "--headless", "--size", "2048x1536", "--check-traces", given}, file,
            folder().path() + "/given-out.txt");
}

}  // namespace

BENCHMARK(BM_CheckTracesProgram)
    ->Arg(2000)
    ->Arg(0)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_CheckTracesLargeCourse)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_CheckTracesFile)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
