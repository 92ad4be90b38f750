#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/common/ObjPoint.h"
#include "Classes/scene/game/DrawLineNode.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/app/scene/game/GameTestSupport.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::Headless;
using lianzi::test::HeadlessTest;

namespace {

struct Report {
    std::vector<Point> points;
    bool ended;
};

class RecordingPadDelegate : public UIViewWordWriteDelegate {
public:
    void viewWordWriteDidTouch(UIViewWordWrite*, Array* points, bool ended) override {
        Report report{{}, ended};
        for (Ref* o : *points) report.points.push_back(static_cast<ObjPoint*>(o)->getPoint());
        reports.push_back(report);
    }
    void viewWordWriteDemoDidEnd(UIViewWordWrite*) override { ++demoEnds; }
    std::vector<Report> reports;
    int demoEnds = 0;
};

std::vector<Point> pointsOf(Array* list) {
    std::vector<Point> out;
    for (Ref* o : *list) out.push_back(static_cast<ObjPoint*>(o)->getPoint());
    return out;
}

// A pad of 600 x 600 at (100, 50) on a 1024 x 768 window, writing allowed on its left half only.
class PadTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        audio = gametest::installRecordingAudio();
        lesson = gametest::lessonWith(gametest::makeWord({}));
        scene = Scene::create();
        pad = UIViewWordWrite::createWithFrame(Rect(100, 50, 600, 600), lesson);
        pad->setWriteRect(Rect(0, 0, 600, 600));
        pad->setLineWidth(20);
        pad->setDelegate(&delegate);
        scene->addChild(pad);
        headless().run(scene);
    }
    void TearDown() override {
        pad->setDelegate(nullptr);
        HeadlessTest::TearDown();
    }
    // Window point of a pad point.
    static Point win(float x, float y) { return Point(100 + x, 50 + y); }
    // A stroke of `n` points along y = 300 on the pad, 20 apart.
    void writeStroke(int n) {
        std::vector<Point> path;
        for (int i = 0; i < n; ++i) path.push_back(win(100 + 20 * i, 300));
        headless().drag(path);
    }

    std::shared_ptr<LessonContext> lesson;
    NullAudioEngine* audio = nullptr;
    RecordingPadDelegate delegate;
    Scene* scene = nullptr;
    UIViewWordWrite* pad = nullptr;
};

}  // namespace

TEST_F(PadTest, ReportsEveryMoveAndTheEndWithTheWholeTouch) {
    writeStroke(4);
    ASSERT_EQ(delegate.reports.size(), 4u);  // three moves and the end
    EXPECT_FALSE(delegate.reports[0].ended);
    EXPECT_EQ(delegate.reports[0].points.size(), 2u);
    EXPECT_TRUE(delegate.reports[3].ended);
    EXPECT_EQ(delegate.reports[3].points.size(), 5u);  // began, three moves, end
    EXPECT_EQ(delegate.reports[3].points.front(), Point(100, 300));
    EXPECT_EQ(pointsOf(pad->getStrokePoints()).size(), 5u);
}

TEST_F(PadTest, TouchBeginningOutsideThePadIsNotTaken) {
    headless().drag({Point(50, 300), win(100, 300), win(200, 300)});
    EXPECT_TRUE(delegate.reports.empty());
    EXPECT_EQ(pad->getTouchPoints()->count(), 0u);
}

TEST_F(PadTest, MovesOutsideWriteRectAreDroppedButTheEndIsTakenWhereverItLies) {
    pad->setWriteRect(Rect(0, 0, 300, 600));
    headless().drag({win(100, 300), win(200, 300), win(400, 300), win(250, 300), win(500, 300)});
    // Began (100), moves 200 and 250 kept, 400 dropped, the last point reported as a move is
    // dropped too, and the end at 500 is taken.
    const std::vector<Point> got = pointsOf(pad->getTouchPoints());
    const std::vector<Point> want = {Point(100, 300), Point(200, 300), Point(250, 300), Point(500, 300)};
    EXPECT_EQ(got, want);
    ASSERT_FALSE(delegate.reports.empty());
    EXPECT_TRUE(delegate.reports.back().ended);
}

// Steps a rejected stroke of `points` stroke points to its end; returns failCount after each step.
static std::vector<int> retract(Headless& h, UIViewWordWrite* pad) {
    std::vector<int> counts;
    pad->viewWordWriteFail();
    for (int guard = 0; pad->isFailing() && guard < 1000; ++guard) {
        h.step();
        counts.push_back(pad->getFailCount());
    }
    return counts;
}

TEST_F(PadTest, ARejectedStrokeShrinksByThreePointsAStep) {
    writeStroke(9);  // began + 8 moves + end = 10 stroke points
    ASSERT_EQ(pad->getStrokePoints()->count(), 10u);
    EXPECT_EQ(retract(headless(), pad), (std::vector<int>{7, 4, 1, 0}));
    headless().step();
    EXPECT_EQ(gametest::inkedPixels(pad->getCanvas(), Rect(0, 0, 600, 600), 0), 0);
}

TEST_F(PadTest, ARetractionTakesAtMostSixtyStepsWhateverThePointCount) {
    // {stroke points, steps}: three points a step up to 180 points, then ceil(points / 60) a step.
    const std::vector<std::pair<int, size_t>> cases = {{10, 4}, {180, 60}, {181, 46}, {1440, 60}, {5000, 60}};
    for (const auto& [count, steps] : cases) {
        SCOPED_TRACE(count);
        headless().touchDown(win(10, 300));
        for (int i = 1; i + 1 < count; ++i) headless().touchMove(win(10 + 580.0f * i / count, 300));
        headless().touchUp(win(590, 300));
        ASSERT_EQ(pad->getStrokePoints()->count(), static_cast<size_t>(count));
        const std::vector<int> counts = retract(headless(), pad);
        EXPECT_EQ(counts.size(), steps);
        EXPECT_EQ(counts.back(), 0);
        EXPECT_TRUE(std::is_sorted(counts.rbegin(), counts.rend()));
    }
}

TEST_F(PadTest, ARetractionLeavesNoInkAndKeepsTheAcceptedStrokes) {
    // An accepted stroke along y = 100, then a dense arc (points 1 px apart, a frame every 24
    // points as a fast mouse gives) that is rejected.
    std::vector<Point> line;
    for (int i = 0; i < 10; ++i) line.push_back(win(100 + 40 * i, 100));
    headless().drag(line);
    pad->viewWordWriteFinish();
    headless().step();
    const int committed = gametest::inkedPixels(pad->getCommittedLayer(), Rect(0, 0, 600, 600), 0);
    ASSERT_GT(committed, 0);

    const int count = 1440;
    const float radius = 230, pi = 3.14159265f;
    auto arc = [&](int i) {
        const float a = pi * i / count;
        return win(300 + radius * std::cos(a), 330 + radius * std::sin(a));
    };
    headless().touchDown(arc(0));
    for (int i = 1; i < count; ++i) {
        headless().touchMove(arc(i));
        if (i % 24 == 0) headless().step();
    }
    headless().touchUp(arc(count));
    headless().step();
    const Rect arcArea(50, 320, 500, 260);
    ASSERT_GT(gametest::inkedPixels(pad->getCanvas(), arcArea, 0), 10000);

    // Half-way through, the arc's far end is gone and its start is still there.
    pad->viewWordWriteFail();
    for (int s = 0; s < 30; ++s) headless().step();
    EXPECT_TRUE(pad->isFailing());
    EXPECT_EQ(gametest::inkedPixels(pad->getCanvas(), Rect(50, 320, 150, 60), 0), 0);
    EXPECT_GT(gametest::inkedPixels(pad->getCanvas(), Rect(500, 320, 50, 60), 0), 0);
    for (int s = 0; s < 40; ++s) headless().step();
    EXPECT_FALSE(pad->isFailing());
    // Tolerance 0: not one pixel of the arc stays, and the accepted stroke is as it was.
    EXPECT_EQ(gametest::inkedPixels(pad->getCanvas(), arcArea, 0), 0);
    EXPECT_EQ(gametest::inkedPixels(pad->getCommittedLayer(), Rect(0, 0, 600, 600), 0), committed);
    EXPECT_EQ(gametest::inkedPixels(pad->getCommittedLayer(), arcArea, 0), 0);
}

TEST_F(PadTest, ATouchThatBeganDuringARetractionIsIgnoredWhole) {
    writeStroke(30);
    const size_t reports = delegate.reports.size();
    pad->viewWordWriteFail();
    // The touch begins while the stroke retracts; the retraction ends before the finger lifts.
    headless().touchDown(win(100, 100));
    headless().touchMove(win(150, 100));
    for (int s = 0; s < 20 && pad->isFailing(); ++s) headless().step();
    ASSERT_FALSE(pad->isFailing());
    for (int x = 200; x <= 500; x += 50) {
        headless().touchMove(win(static_cast<float>(x), 100));
        headless().step();
    }
    headless().touchUp(win(500, 100));
    headless().step();
    EXPECT_EQ(delegate.reports.size(), reports);
    EXPECT_EQ(pad->getPen()->getPointCount(), 0u);
    EXPECT_EQ(gametest::inkedPixels(pad->getCanvas(), Rect(0, 0, 600, 600), 0), 0);
    // The next touch is a stroke again.
    writeStroke(4);
    EXPECT_EQ(delegate.reports.size(), reports + 4);
    EXPECT_EQ(pointsOf(pad->getStrokePoints()).front(), Point(100, 300));
}

TEST_F(PadTest, InkAppearsOnceThePenHoldsAThirdPoint) {
    headless().touchDown(win(100, 300));
    headless().touchMove(win(160, 300));
    headless().step();
    EXPECT_EQ(gametest::inkedPixels(pad->getCanvas(), Rect(0, 0, 600, 600)), 0);
    headless().touchMove(win(220, 300));
    headless().step();
    // Ink from the middle of the first pair towards the middle of the second, 20 wide.
    EXPECT_GT(gametest::inkedPixels(pad->getCanvas(), Rect(130, 290, 60, 20)), 60 * 20 * 9 / 10);
    EXPECT_EQ(gametest::inkedPixels(pad->getCanvas(), Rect(0, 400, 600, 200)), 0);
    headless().touchUp(win(220, 300));
}

TEST_F(PadTest, CommitPutsTheStrokeInTheCommittedLayer) {
    writeStroke(10);
    EXPECT_EQ(gametest::inkedPixels(pad->getCommittedLayer(), Rect(0, 0, 600, 600)), 0);
    pad->viewWordWriteFinish();
    headless().step();
    const Rect along(120, 292, 140, 16);
    EXPECT_GT(gametest::inkedPixels(pad->getCommittedLayer(), along), 140 * 16 * 9 / 10);
    EXPECT_GT(gametest::inkedPixels(pad->getCanvas(), along), 140 * 16 * 9 / 10);
    // A mode change erases both layers.
    pad->setWordMode(0);
    headless().step();
    EXPECT_EQ(gametest::inkedPixels(pad->getCommittedLayer(), Rect(0, 0, 600, 600)), 0);
    EXPECT_EQ(gametest::inkedPixels(pad->getCanvas(), Rect(0, 0, 600, 600)), 0);
}

TEST_F(PadTest, DemonstrationDrawsTheStrokesAndNeverReportsTouches) {
    // Two strokes: a horizontal run of 40 points, then a point standing for no point and a
    // vertical run. The picture's corner is at (100, 0); the pad is at (100, 50), 600 high, so a
    // picture point (x, y) lands at pad (x, 600 - y + 50).
    pad->setPadX(100);
    pad->setPadY(50);
    std::vector<DemoPoint> second = {{0, 0, 0}};
    for (const DemoPoint& p : gametest::demoRun(Point(300, 200), 0, 50)) second.push_back(p);
    *lesson =
        *gametest::lessonWith(gametest::makeWord({}, {gametest::demoRun(Point(100, 100), 1, 40), second}));
    lesson->wordOffsetx = 100;
    lesson->wordOffsety = 0;
    pad->setWordMode(3);
    EXPECT_TRUE(pad->isDemoRunning());
    writeStroke(5);  // ignored
    EXPECT_TRUE(delegate.reports.empty());
    // A tick of 0.1 s a point, 40 + 51 of them, the first ones during the ignored stroke.
    headless().step(8.8f);
    EXPECT_TRUE(pad->isDemoRunning());
    headless().step(0.4f);
    EXPECT_FALSE(pad->isDemoRunning());
    EXPECT_EQ(delegate.demoEnds, 1);
    EXPECT_TRUE(delegate.reports.empty());
    // The horizontal run at picture y 100 is pad y 550; the vertical one at x 300 runs down
    // from pad y 450.
    EXPECT_GT(gametest::inkedPixels(pad->getCanvas(), Rect(110, 545, 20, 10)), 0);
    EXPECT_GT(gametest::inkedPixels(pad->getCanvas(), Rect(295, 420, 10, 20)), 0);
    EXPECT_EQ(gametest::inkedPixels(pad->getCanvas(), Rect(400, 0, 200, 300)), 0);
}

// Logic-only runs have no renderer, and so no textures: the pad makes no canvas, and its pens
// consume their points through the same draw as with a renderer, the stroke's committing too.
TEST(PadWithoutRenderer, MakesNoTexturesAndItsPensUseUpTheirPointsAsADrawDoes) {
    Director::destroyInstance();
    Director* director = Director::getInstance();
    ASSERT_EQ(director->getRenderer(), nullptr);
    director->setWinSize(Size(1024, 768));
    {
        Scene* scene = Scene::create();
        UIViewWordWrite* pad = UIViewWordWrite::createWithFrame(Rect(100, 50, 600, 600));
        ASSERT_NE(pad, nullptr);
        pad->setWriteRect(Rect(0, 0, 600, 600));
        pad->setLineWidth(20);
        scene->addChild(pad);
        director->runWithScene(scene);
        director->step(0);
        EXPECT_EQ(pad->getCanvas(), nullptr);
        EXPECT_EQ(pad->getCommittedLayer(), nullptr);

        RefPtr<DrawLineNode> byHand(DrawLineNode::create());  // the same points, drawn directly
        NullRenderer none;
        EventDispatcher* touches = director->getEventDispatcher();
        for (int i = 0; i < 6; ++i) {
            const Point p(200 + 20 * i, 350);
            if (i == 0)
                touches->dispatchTouchBegan(0, p);
            else
                touches->dispatchTouchMoved(0, p);
            byHand->addPoint(Point(100 + 20 * i, 300), 20);
        }
        pad->draw(none, AffineTransform::IDENTITY, 255);
        byHand->draw(none, AffineTransform::IDENTITY, 255);
        EXPECT_EQ(pad->getPen()->getPointCount(), 2u);
        ASSERT_GT(byHand->getTrianglesDrawn(), 0u);
        EXPECT_EQ(pad->getPen()->getTrianglesDrawn(), byHand->getTrianglesDrawn());

        touches->dispatchTouchEnded(0, Point(320, 350));
        const size_t beforeCommit = pad->getPen()->getTrianglesDrawn();
        pad->viewWordWriteFinish();
        EXPECT_GT(pad->getPen()->getTrianglesDrawn(), beforeCommit);  // the whole stroke again
        EXPECT_EQ(pad->getPen()->getPointCount(), 2u);
        director->end();
        director->step(0);
    }
    Director::destroyInstance();
}
