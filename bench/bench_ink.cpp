// Ink cost per frame while a stroke grows: each frame adds one touch point to the writing pad and
// draws the pad's pens into its canvas (2048 x 1536, offscreen software renderer). The pen keeps
// only the points it has not drawn, so a frame at 10,000 points should cost what one at 10 does.
//   build/bench/bench_ink   (compare the time per frame at 10,000 points with that at 10)

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Classes/scene/game/DrawLineNode.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "bench/harness/FrameTimer.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int kWidth = 2048, kHeight = 1536;
const Rect kPadFrame(776, 168, 1200, 1200);

// A wandering path over the sheet, about 9 px between points, that never leaves the pad.
Point pathPoint(long i) {
    const double t = i * 0.012;
    return Point(static_cast<float>(kPadFrame.getMidX() + 480 * std::sin(t * 1.3)),
                 static_cast<float>(kPadFrame.getMidY() + 480 * std::sin(t * 0.9 + 1.0)));
}

void BM_PenFrame(benchmark::State& state) {
    const long length = state.range(0);
    lianzi::bench::FrameTimer timer(kWidth, kHeight);  // director with the offscreen renderer
    Scene* scene = Scene::create();
    UIViewWordWrite* pad = UIViewWordWrite::createWithFrame(kPadFrame);
    pad->setWriteRect(Rect(0, 0, kPadFrame.size.width, kPadFrame.size.height));
    pad->setLineWidth(52);
    scene->addChild(pad);
    timer.run(scene);
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    Renderer& renderer = *director->getRenderer();

    long next = 0;
    // Starts a stroke and grows it to `length` points (untimed; the ink already on the canvas does
    // not matter to the next frame, so the points are triangulated without drawing them).
    auto restart = [&] {
        if (next > 0) dispatcher->dispatchTouchEnded(0, pathPoint(next));
        pad->erase();
        dispatcher->dispatchTouchBegan(0, pathPoint(next++));
        for (long i = 1; i < length; ++i) dispatcher->dispatchTouchMoved(0, pathPoint(next++));
        pad->getPen()->drawWithoutRenderer();
        AutoreleasePool::getInstance().clear();
    };
    restart();
    long grown = 0;
    size_t triangles = 0;
    for (auto _ : state) {
        // One frame: a new touch point, the ink drawn into the canvas.
        const size_t before = pad->getPen()->getTrianglesDrawn();
        dispatcher->dispatchTouchMoved(0, pathPoint(next++));
        pad->draw(renderer, AffineTransform::IDENTITY, 255);
        triangles += pad->getPen()->getTrianglesDrawn() - before;
        // Keep the stroke within 64 points of the length under test.
        if (++grown == 64) {
            state.PauseTiming();
            AutoreleasePool::getInstance().clear();
            restart();
            grown = 0;
            state.ResumeTiming();
        }
    }
    state.counters["points"] = static_cast<double>(length);
    state.counters["triangles_per_frame"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kAvgIterations);
    dispatcher->dispatchTouchEnded(0, pathPoint(next));
}

}  // namespace

BENCHMARK(BM_PenFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
