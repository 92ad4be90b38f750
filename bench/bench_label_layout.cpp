// Laying out a label of n characters in a width: the line breaking must be linear in the text (a
// label that measured the whole rest of its text for every line took 3.5 s for 30,000 characters
// and 54 s for 120,000). Reports the time per character: flat from 1,000 to 120,000 characters.
// The text is Chinese (no word breaks) in the app font at size 24, in a 400-pixel width.
//   build/bench/bench_label_layout

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/render/RenderBackends.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    setLogSink([](const std::string&) {});
    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    Director::getInstance()->setRenderer(createRenderer(RendererKind::Offscreen, 1024, 768));
}

void BM_LabelLayout(benchmark::State& state) {
    setUpOnce();
    std::string text;
    const char* const characters[] = {"学", "汉", "字", "日", "月", "水", "火", "山"};
    for (int64_t i = 0; i < state.range(0); ++i) text += characters[i % 8];
    Label* label = Label::createWithTTF("", "fonts/hkww.ttf", 24, Size(400, 0));
    label->retain();
    for (auto _ : state) {
        label->setString(text);
        benchmark::DoNotOptimize(label->getStringNumLines());
        label->setString("");
    }
    label->release();
    state.SetComplexityN(state.range(0));
    state.counters["per_1000_characters"] =
        benchmark::Counter(double(state.range(0)) / 1000,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LabelLayout)->Arg(1000)->Arg(30000)->Arg(120000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
