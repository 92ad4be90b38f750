// Ink cost per frame while a stroke grows, at 2048 x 1536 on the offscreen software renderer:
//   BM_PenFrame        the writing pad alone: each frame adds one touch point and draws the pad's
//                      pens into its canvas. The pen keeps only the points it has not drawn, so a
//                      frame at 10,000 points should cost what one at 10 does.
//   BM_LessonInkFrame  the whole lesson frame (the first character's lesson as the grid opens it)
//                      while the child writes: each frame one more touch point on the sheet, with
//                      about 10 and about 10,000 points of the stroke already in ink, in turns of
//                      16 frames so that both see the same machine load (warm). Goal: the frame at
//                      10,000 points <= 1.2 x the frame at 10 ("ratio").
//   build/bench/bench_ink

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Classes/scene/GameViewController.h"
#include "Classes/scene/game/DrawLineNode.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "bench/harness/BenchApp.h"
#include "bench/harness/FrameTimer.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/null/NullRenderer.h"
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
    NullRenderer triangulateOnly;

    long next = 0;
    // Starts a stroke and grows it to `length` points (untimed; the ink already on the canvas does
    // not matter to the next frame, so the points are triangulated without drawing them).
    auto restart = [&] {
        if (next > 0) dispatcher->dispatchTouchEnded(0, pathPoint(next));
        pad->erase();
        dispatcher->dispatchTouchBegan(0, pathPoint(next++));
        for (long i = 1; i < length; ++i) dispatcher->dispatchTouchMoved(0, pathPoint(next++));
        pad->getPen()->draw(triangulateOnly, AffineTransform::IDENTITY, 255);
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

void BM_LessonInkFrame(benchmark::State& state) {
    lianzi::bench::FrameTimer timer(kWidth, kHeight);
    lianzi::bench::BenchApp app;
    timer.run(GameViewController::sceneWithLevel(0), 240);
    Director* director = Director::getInstance();
    EventDispatcher* input = director->getEventDispatcher();
    UIViewXuehanzi* lesson = UIViewXuehanzi::sharedUIViewXuehanzi();
    const Rect sheet = lesson->getSheetRect();
    // A wandering path over the sheet (window coordinates), about 9 px between points.
    auto at = [&](long i) {
        const double t = i * 0.012;
        return Point(float(sheet.getMidX() + sheet.size.width * 0.4 * std::sin(t * 1.3)),
                     float(sheet.getMidY() + sheet.size.height * 0.4 * std::sin(t * 0.9 + 1.0)));
    };
    int touch = 0;
    long next = 0;
    // A new stroke of `points` points on an empty pad, drawn (untimed). The pad forgets the old
    // touch when erased; each stroke takes a new touch id.
    auto stroke = [&](long points) {
        lesson->getPad()->erase();
        ++touch;
        input->dispatchTouchBegan(touch, at(next++));
        for (long i = 1; i < points; ++i) {
            input->dispatchTouchMoved(touch, at(next++));
            if (i % 200 == 0) director->step(lianzi::bench::FrameTimer::kFrame);
        }
        director->step(lianzi::bench::FrameTimer::kFrame);
    };
    std::vector<double> shortFrames, longFrames;
    bool longTurn = false;
    int left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            longTurn = !longTurn;
            stroke(longTurn ? 10000 : 10);
            left = 16;
            state.ResumeTiming();
        }
        input->dispatchTouchMoved(touch, at(next++));
        const double ms = timer.frameTimesMs(1)[0];
        state.SetIterationTime(ms / 1000.0);
        (longTurn ? longFrames : shortFrames).push_back(ms);
        --left;
    }
    const double shortMs = lianzi::bench::FrameTimer::median(shortFrames);
    const double longMs = lianzi::bench::FrameTimer::median(longFrames);
    state.counters["at10_ms"] = shortMs;
    state.counters["at10000_ms"] = longMs;
    state.counters["ratio"] = shortMs > 0 ? longMs / shortMs : 0;
    lesson->getPad()->erase();
}

}  // namespace

BENCHMARK(BM_LessonInkFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_PenFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
