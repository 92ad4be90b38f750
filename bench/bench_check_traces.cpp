// --check-traces as the program runs it: TraceChecker::judge over a trace document of the real
// course on a 2048 x 1536 offscreen window, through the lesson's own writing set-up (pad, guide
// view, stroke checker). Traces are made from every stroke's guide markers, four kinds per stroke
// (right, the first 40 %, another stroke, a tap) and, every fifth, two attempts in a row, cycling
// over the course until there are as many as asked. Cold: each run starts from an empty texture
// cache, as the program does. Goals: at least 2,000 traces a second, and memory that stays flat
// (resident size at most 300 MB after 25,000 traces).
//   build/bench/bench_check_traces   (counters: traces_per_s, rss_mb, peak_rss_mb, accepted)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "Classes/scene/game/TraceChecker.h"
#include "bench/harness/FrameTimer.h"
#include "engine/render/TextureCache.h"
#include "tests/support/MarkerPath.h"

using namespace engine;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;

// Resident and peak resident size of this process, in MB.
double procStatusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// Stroke `k` traced along its tested markers, points 8 data units apart between them.
std::vector<Point> markerPath(PicInfo* word, size_t k) {
    return lianzi::test::joinCentres(lianzi::test::markerCentres(word, k, kHeight), [](Point from, Point to) {
        return std::max(1, int(from.distance(to) / 8));
    });
}

std::vector<TraceChecker::Trace> makeTraces(size_t wanted) {
    std::vector<TraceChecker::Trace> traces;
    const size_t words = g_arrayWords ? g_arrayWords->count() : 0;
    for (size_t round = 0; words > 0 && traces.size() < wanted; ++round) {
        for (size_t w = 0; w < words && traces.size() < wanted; ++w) {
            PicInfo* word = g_arrayWords->at<PicInfo>(w);
            const size_t strokes = word->strokeCount();
            for (size_t k = 0; k < strokes && traces.size() < wanted; ++k) {
                const std::vector<Point> right = markerPath(word, k);
                if (right.empty()) continue;
                const std::string id = word->keyZi + ":" + std::to_string(k) + ":" + std::to_string(round);
                const int stroke = int(k);
                std::vector<Point> head(right.begin(),
                                        right.begin() + std::max<size_t>(1, right.size() * 2 / 5));
                traces.push_back({id + ":right", word->keyZi, stroke, right, {}});
                traces.push_back({id + ":partial40", word->keyZi, stroke, head, {}});
                traces.push_back(
                    {id + ":other", word->keyZi, stroke, markerPath(word, (k + 1) % strokes), {}});
                traces.push_back({id + ":tap", word->keyZi, stroke, {right.front()}, {}});
                if (k % 5 == 0) {
                    std::vector<Point> rest(right.begin() + long(head.size()) - 1, right.end());
                    traces.push_back({id + ":halves", word->keyZi, stroke, {}, {head, rest}});
                }
            }
        }
    }
    traces.resize(std::min(traces.size(), wanted));
    return traces;
}

void BM_CheckTraces(benchmark::State& state) {
    lianzi::bench::FrameTimer timer(kWidth, kHeight);
    GuankaParser parser;
    if (parser.parserGuanka() <= 0) {
        state.SkipWithError("no course");
        return;
    }
    const std::vector<TraceChecker::Trace> traces = makeTraces(size_t(state.range(0)));
    double seconds = 0, accepted = 0, peakDuring = 0;
    for (auto _ : state) {
        TextureCache::getInstance()->removeAllTextures();  // cold, as a fresh run
        const auto start = std::chrono::steady_clock::now();
        const std::vector<bool> verdicts = TraceChecker::judge(traces, parser);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        accepted = double(std::count(verdicts.begin(), verdicts.end(), true));
        peakDuring = std::max(peakDuring, procStatusMb("VmRSS"));
    }
    // The same traces with every character picture decoded, as the lesson loads it: the verdicts
    // must not change.
    if (state.range(0) <= 2000) {
        const std::vector<bool> stood = TraceChecker::judge(traces, parser);
        const std::vector<bool> decoded = TraceChecker::judge(traces, parser, -1, false);
        double differences = 0;
        for (size_t i = 0; i < traces.size(); ++i) differences += stood[i] != decoded[i];
        state.counters["verdict_differences"] = differences;
    }
    state.counters["traces"] = double(traces.size());
    state.counters["traces_per_s"] = traces.size() / seconds;
    state.counters["accepted"] = accepted;
    state.counters["rss_mb"] = procStatusMb("VmRSS");
    state.counters["peak_rss_mb"] = procStatusMb("VmHWM");
}

}  // namespace

// Arg: the number of traces. 2,000 for the speed, 25,000 for the memory (the size of the
// trace-quality document).
BENCHMARK(BM_CheckTraces)->Arg(2000)->Arg(25000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
