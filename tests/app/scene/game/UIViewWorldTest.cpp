#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Classes/common/ObjPoint.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "tests/app/scene/game/GameTestSupport.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using gametest::Guide;
using lianzi::test::HeadlessTest;

namespace {

// Keeps the callbacks as words in one list, so a single comparison checks their number and their
// order.
class RecordingWorldDelegate : public UIViewWorldDelegate {
public:
    void viewWordWriteFail(UIViewWorld*) override { events.push_back("fail"); }
    void viewWordWriteFinish(UIViewWorld*) override { events.push_back("finish"); }
    void viewWordWriteLastBihuaOk(UIViewWorld*) override { events.push_back("last"); }
    std::vector<std::string> events;
};

// 2048 x 1536: the 1272 x 1536 picture is right-aligned and as tall as the window, so its left
// edge is at x 776 and guide y values run down from y 0 + 1536. Markers are 80 x 80.
class WorldTest : public HeadlessTest {
protected:
    Size windowSize() const override { return Size(2048, 1536); }
    void SetUp() override {
        HeadlessTest::SetUp();
        audio = gametest::installRecordingAudio();
    }
    void TearDown() override {
        if (guide) guide->setDelegate(nullptr);
        HeadlessTest::TearDown();
    }
    void build(const std::vector<std::vector<Guide>>& groups, bool withDelegate = true) {
        lesson = gametest::lessonWith(gametest::makeWord(groups));
        Scene* scene = Scene::create();
        model = UIViewWorld::createWithFrame(Rect(0, 0, 2048, 1536), UIViewWorld::kModel, lesson);
        guide = UIViewWorld::createWithFrame(Rect(0, 0, 2048, 1536), UIViewWorld::kGuide, lesson);
        scene->addChild(model);
        scene->addChild(guide);
        if (withDelegate) guide->setDelegate(&delegate);
        headless().run(scene);
        model->setWordMode(0);
        guide->setWordMode(0);
        audio->clearCalls();
    }
    // The screen centre of a marker at `pos` (picture space, y down).
    static Point centreOf(Point pos) { return Point(776 + pos.x + 40, 1536 - pos.y - 40); }
    // Reports a touch along `path` (screen points; the pad offsets are 0) the way the pad does.
    void trace(const std::vector<Point>& path) {
        Array* points = Array::create();
        points->addObject(ObjPoint::createWithCCPoint(path.front()));
        for (size_t i = 1; i < path.size(); ++i) {
            points->addObject(ObjPoint::createWithCCPoint(path[i]));
            guide->viewWordWriteDidTouch(points, false);
        }
        points->addObject(ObjPoint::createWithCCPoint(path.back()));
        guide->viewWordWriteDidTouch(points, true);
    }
    // A straight run of points 10 apart from a to b.
    static std::vector<Point> line(Point a, Point b) {
        std::vector<Point> out;
        const int n = static_cast<int>(a.distance(b) / 10) + 1;
        for (int i = 0; i <= n; ++i) out.push_back(a + (b - a) * (static_cast<float>(i) / n));
        return out;
    }
    size_t visibleMarkers() const {
        size_t n = 0;
        for (Ref* o : *guide->getTishiSprites()) n += static_cast<Node*>(o)->isVisible() ? 1 : 0;
        return n;
    }

    std::shared_ptr<LessonContext> lesson;
    NullAudioEngine* audio = nullptr;
    RecordingWorldDelegate delegate;
    UIViewWorld* model = nullptr;
    UIViewWorld* guide = nullptr;
};

// The first number is the marker's kind: 0 start, 1 middle, 2 end, 3 hint. This stroke runs 400 to
// the right, with hints between the tested markers.
const std::vector<Guide> kHorizontal = {
    {0, {100, 500}}, {1, {300, 500}}, {2, {500, 500}}, {3, {200, 500}}, {3, {400, 500}}};
// A stroke may do without a middle marker and hints: start and end, 300 apart.
const std::vector<Guide> kVertical = {{0, {700, 100}}, {2, {700, 400}}};

}  // namespace

TEST_F(WorldTest, PictureSitsRightAlignedAndOnlyTheModelShowsIt) {
    build({kHorizontal});
    EXPECT_EQ(lesson->wordOffsetx, 776);
    EXPECT_EQ(lesson->wordOffsety, 0);
    EXPECT_TRUE(model->getLetterSprite()->isVisible());
    EXPECT_FALSE(guide->getLetterSprite()->isVisible());
    model->setWordMode(1);
    EXPECT_FALSE(model->getLetterSprite()->isVisible());
    model->setWordMode(3);
    EXPECT_TRUE(model->getLetterSprite()->isVisible());
    guide->setWordMode(3);
    EXPECT_FALSE(guide->getLetterSprite()->isVisible());
    EXPECT_EQ(guide->getTishiSprites()->count(), 0u);
}

TEST_F(WorldTest, MarkersSitOnTheirPointsAndHitAreasGrowThemByThirty) {
    build({kHorizontal});
    ASSERT_EQ(guide->getTishiSprites()->count(), 1u);
    Node* start = static_cast<Node*>(guide->getTishiSprites()->objectAtIndex(0));
    const Rect box = start->getBoundingBox();
    // x is 776 + 100 = 876, and y is 1536 - 500 - 80 = 956, because the picture's y runs down from
    // the marker's top edge.
    EXPECT_EQ(box, Rect(876, 956, 80, 80));
    // Three markers are tested although one sprite is on screen, so a quick stroke can be judged
    // before the others appear.
    const std::vector<StrokeChecker::Marker> markers = guide->currentMarkers();
    ASSERT_EQ(markers.size(), 3u);  // hints are never tested
    // Thirty on every side: 876 - 30 = 846, 956 - 30 = 926, and 80 + 60 = 140.
    EXPECT_EQ(markers[0].hitRect, Rect(846, 926, 140, 140));
    EXPECT_EQ(markers[0].centre, centreOf({100, 500}));
}

// Each lesson keeps where its picture stands: another lesson's views, built or moved meanwhile (a
// trace check beside the lesson screen, the next lesson built before the last one's views went),
// leave this one's markers and checks where they were.
TEST_F(WorldTest, AnotherLessonsViewsLeaveThisLessonsPictureAndMarkersInPlace) {
    build({kHorizontal});
    const std::vector<StrokeChecker::Marker> before = guide->currentMarkers();
    std::shared_ptr<LessonContext> other = gametest::lessonWith(gametest::makeWord({kVertical}));
    UIViewWorld* otherModel = UIViewWorld::createWithFrame(Rect(0, 0, 1024, 768), UIViewWorld::kModel, other);
    UIViewWorld* otherGuide = UIViewWorld::createWithFrame(Rect(0, 0, 1024, 768), UIViewWorld::kGuide, other);
    otherModel->placeLetter(300, 40);
    otherGuide->placeLetter(300, 40);
    EXPECT_EQ(other->wordOffsetx, 300);
    EXPECT_EQ(lesson->wordOffsetx, 776);
    EXPECT_EQ(lesson->wordOffsety, 0);
    guide->setWordMode(0);  // the markers placed again, from this lesson's picture
    const std::vector<StrokeChecker::Marker> after = guide->currentMarkers();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].hitRect, before[i].hitRect);
        EXPECT_EQ(after[i].centre, before[i].centre);
    }
    trace(line(centreOf({100, 500}), centreOf({500, 500})));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"finish", "last"}));
}
TEST_F(WorldTest, OtherMarkersFollowAfterThreeSecondsAndHintsBlinkInTurn) {
    build({kHorizontal});
    headless().step(2.9f);
    EXPECT_EQ(guide->getTishiSprites()->count(), 1u);
    headless().step(0.2f);
    ASSERT_EQ(guide->getTishiSprites()->count(), 5u);
    EXPECT_EQ(visibleMarkers(), 4u);  // the first hint lights up at once, the second a second later
    headless().step(1.2f);
    EXPECT_EQ(visibleMarkers(), 5u);
    // The middle marker is rotated by its angle and the hint is half as large again.
    Node* hint = static_cast<Node*>(guide->getTishiSprites()->objectAtIndex(3));
    EXPECT_NEAR(hint->getBoundingBox().size.width, 120, 0.5);
}

TEST_F(WorldTest, AGroupWithoutAStartPointShowsNoMarkers) {
    build({{{1, {300, 500}}, {2, {500, 500}}, {3, {400, 500}}}});
    // Four seconds go past the delay, so the missing start marker also keeps back the middle, end
    // and hint markers.
    headless().step(4.0f);
    EXPECT_EQ(guide->getTishiSprites()->count(), 0u);
}

TEST_F(WorldTest, NoMarkersAppearAfterTheModeChangesToTheDemonstration) {
    build({kHorizontal});
    headless().step(1.0f);
    // The delayed markers are still due at this point, and the mode change must cancel them or
    // they would show up over the demonstration.
    guide->setWordMode(3);
    headless().step(4.0f);
    EXPECT_EQ(guide->getTishiSprites()->count(), 0u);
}

TEST_F(WorldTest, AStartlessNextStrokeShowsNothingEvenRightAfterTheFirstStarted) {
    // The second stroke has an end marker but no start. The first stroke's delayed markers are
    // still pending when it is accepted, and they must not bring up markers for this one.
    build({kHorizontal, {{2, {700, 400}}}});
    trace(line(centreOf({100, 500}), centreOf({500, 500})));  // accepted within the 3 seconds
    headless().step(4.0f);
    EXPECT_EQ(guide->getCurrent(), 1);
    EXPECT_EQ(guide->getTishiSprites()->count(), 0u);
}

TEST_F(WorldTest, AGroupWithOnlyHintsIsAcceptedAtTheFirstTouchEnd) {
    build({{{3, {300, 500}}}, kVertical});
    // Hints are not tested, so no marker can be missed and even this touch, far from the hint, is
    // accepted when it ends. A second group follows, which is why "last" is not reported.
    trace({Point(10, 10), Point(20, 10)});
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"finish"}));
    EXPECT_EQ(guide->getCurrent(), 1);
}

TEST_F(WorldTest, AcceptedStrokesPlayTheStrokeSoundAndTheLastReportsFinishThenDone) {
    build({kHorizontal, kVertical});
    trace(line(centreOf({100, 500}), centreOf({500, 500})));
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"finish"}));
    EXPECT_EQ(audio->effectsPlayed(), (std::vector<std::string>{UIViewWorld::kSoundCorrectStroke}));
    EXPECT_EQ(guide->getCurrent(), 1);
    ASSERT_EQ(guide->getTishiSprites()->count(), 1u);  // the next stroke's start marker
    audio->clearCalls();
    trace(line(centreOf({700, 100}), centreOf({700, 400})));
    // The final stroke reports "finish" like any other and then "last", in that order.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"finish", "finish", "last"}));
    // The stroke sound belongs to strokes that have a successor; after the last one this view
    // plays nothing.
    EXPECT_TRUE(audio->effectsPlayed().empty());
}

TEST_F(WorldTest, ARejectedAttemptKeepsItsMarksForTheNextOne) {
    build({kHorizontal, kVertical});
    trace(line(centreOf({100, 500}), centreOf({300, 500})));  // misses the end marker
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"fail"}));
    EXPECT_EQ(audio->effectsPlayed(), (std::vector<std::string>{UIViewWorld::kSoundWrong}));
    // This run starts 100 past the middle marker, whose hit area reaches 70 from its centre. It
    // can therefore succeed only with the start and middle marks kept from the first attempt.
    trace(line(centreOf({400, 500}), centreOf({500, 500})));  // the rest
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"fail", "finish"}));
}

TEST_F(WorldTest, OnlyTheLastReportedPointMarks) {
    // The straight line between these points crosses the middle marker, so the rejection shows
    // that reported points are tested, not the segments between them.
    build({kHorizontal, kVertical});
    // Start and end only: the jump skips the middle marker.
    trace({centreOf({100, 500}), centreOf({500, 500})});
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"fail"}));
}

TEST_F(WorldTest, AScribbleOverEveryMarkerIsRejectedAndItsMarksDoNotCount) {
    build({kHorizontal, kVertical});
    // Back and forth along the stroke eight times: every marker is passed, the path is ~8x long.
    std::vector<Point> scribble;
    // Eight passes of 400 make 3200 for a stroke of 400. The last pass runs backwards, so the
    // touch lifts on the start marker.
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<Point> run = pass % 2 == 0 ? line(centreOf({100, 500}), centreOf({500, 500}))
                                               : line(centreOf({500, 500}), centreOf({100, 500}));
        scribble.insert(scribble.end(), run.begin(), run.end());
    }
    trace(scribble);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"fail"}));
    // Hitting all the markers is not enough: the length of the path is judged too.
    EXPECT_EQ(guide->getLastVerdict(), StrokeChecker::Verdict::PathTooLong);
    // With the repeated lift this is three equal points, a path of length zero.
    trace({centreOf({500, 500}), centreOf({500, 500})});  // a tap on the end marker alone
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"fail", "fail"}));
    EXPECT_EQ(guide->getLastVerdict(), StrokeChecker::Verdict::TooShort);
}

TEST_F(WorldTest, AWobblyStrokeStillPasses) {
    build({kHorizontal, kVertical});
    std::vector<Point> wobbly;
    // The sideways swing is at most 25, well inside the 70 from a marker's centre to the edge of
    // its hit area, and it makes the path only a little longer.
    for (const Point& p : line(centreOf({100, 500}), centreOf({500, 500})))
        wobbly.push_back(p + Point(0, 25 * std::sin(p.x / 40)));
    trace(wobbly);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"finish"}));
}

TEST_F(WorldTest, WithoutADelegateARejectionDoesNothing) {
    build({kHorizontal}, false);
    trace({Point(10, 10), Point(20, 10)});
    // The touch hits no marker, yet without a delegate not even the wrong-stroke sound is played.
    EXPECT_TRUE(audio->effectsPlayed().empty());
    EXPECT_EQ(guide->getCurrent(), 0);
}

TEST_F(WorldTest, SettingTheModeRestartsAtTheFirstStrokeWithoutMarks) {
    build({kHorizontal, kVertical});
    // A rejected half stroke keeps its start and middle marks, so the mode change has something to
    // erase.
    trace(line(centreOf({100, 500}), centreOf({300, 500})));
    guide->setWordMode(2);
    EXPECT_EQ(guide->getCurrent(), 0);
    for (const StrokeChecker::Marker& m : guide->currentMarkers()) EXPECT_FALSE(m.hit);
}

// Attempts at one stroke in a row, as a child lifting and trying again: only the last verdict and
// the events matter.
TEST_F(WorldTest, AttemptsInARowFinishAStrokeOnlyWhenTheyContinueEachOther) {
    // Nine passes between the start and the middle marker: every pass misses the end marker and
    // the whole is far longer than the stroke; it lifts on the middle marker.
    std::vector<Point> scribbleMissingEnd;
    // The count is odd so that the last pass ends on the middle marker, just where firstHalf
    // lifts. What sets the two apart is the length: 9 x 200 = 1800 against 200.
    for (int pass = 0; pass < 9; ++pass) {
        std::vector<Point> run = pass % 2 == 0 ? line(centreOf({100, 500}), centreOf({300, 500}))
                                               : line(centreOf({300, 500}), centreOf({100, 500}));
        scribbleMissingEnd.insert(scribbleMissingEnd.end(), run.begin(), run.end());
    }
    const std::vector<Point> firstHalf = line(centreOf({100, 500}), centreOf({300, 500}));
    // Starts 100 beyond the point where firstHalf lifts, close enough to count as going on with
    // the same stroke.
    const std::vector<Point> rest = line(centreOf({400, 500}), centreOf({500, 500}));
    const std::vector<Point> tapOnEnd = {centreOf({500, 500}), centreOf({500, 500})};
    // Moves 30 and stays inside the end marker's hit area, so the marker is hit but too little is
    // drawn.
    const std::vector<Point> shortTapOnEnd = {centreOf({500, 500}), centreOf({530, 500})};
    // Over the end marker from a neighbouring stroke's start, 400 below the lift point.
    const std::vector<Point> fromElsewhere = line(centreOf({500, 900}), centreOf({500, 500}));
    // Moves just 5. The dot's markers are 20 apart and their hit areas reach 70 from each centre,
    // so this one touch hits both.
    const std::vector<Point> dotTap = {centreOf({900, 900}), centreOf({905, 900})};
    struct Case {
        const char* name;
        std::vector<std::vector<Point>> attempts;
        bool dot;  // the stroke is a dot (start and end markers 20 apart)
        std::vector<std::string> events;
        // Holds the verdict of the final attempt, whereas events has an entry for each attempt.
        StrokeChecker::Verdict last;
    };
    // Continuing depends on the attempt before as well as the new one: the same rest succeeds
    // after firstHalf and fails after the scribble. The least length depends on the stroke, since
    // 5 is enough for the dot while 30 is too short for the long stroke.
    const Case cases[] = {
        {"half then the rest",
         {firstHalf, rest},
         false,
         {"fail", "finish"},
         StrokeChecker::Verdict::Accepted},
        {"scribble missing a marker, then the rest",
         {scribbleMissingEnd, rest},
         false,
         {"fail", "fail"},
         StrokeChecker::Verdict::MissedMarker},
        {"half then a tap on the end",
         {firstHalf, tapOnEnd},
         false,
         {"fail", "fail"},
         StrokeChecker::Verdict::TooShort},
        {"half then a short touch on the end",
         {firstHalf, shortTapOnEnd},
         false,
         {"fail", "fail"},
         StrokeChecker::Verdict::TooShort},
        {"half then a neighbour's stroke",
         {firstHalf, fromElsewhere},
         false,
         {"fail", "fail"},
         StrokeChecker::Verdict::MissedMarker},
        {"a tap on a dot", {dotTap}, true, {"finish"}, StrokeChecker::Verdict::Accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Guide> dot = {{0, {900, 900}}, {2, {920, 900}}};
        // Every case gets a new course and new views, so marks cannot pass from one case to the
        // next. kVertical follows as a second stroke, which keeps "last" out of the expected
        // events.
        build({c.dot ? dot : kHorizontal, kVertical});
        // The delegate is shared by all cases, so events of the case before would otherwise be
        // counted again.
        delegate.events.clear();
        for (const auto& attempt : c.attempts) trace(attempt);
        EXPECT_EQ(delegate.events, c.events);
        EXPECT_EQ(guide->getLastVerdict(), c.last);
        // The next build overwrites the guide pointer, after which TearDown could no longer detach
        // this view.
        guide->setDelegate(nullptr);
    }
}

TEST_F(WorldTest, ABackwardsStrokeLeavesNoMarksThatCouldSpoilTheNextAttempts) {
    // Start, middle and end centres at x 916, 1116, 1316; the hit areas 140 wide around them. Half
    // backwards (lifting on the middle marker's near edge, close enough to the start for the next
    // touch to continue it), back to the start, then the stroke the right way in two halves.
    const float y = 1536 - 500 - 40;
    const std::vector<std::vector<Point>> attempts = {line({1316, y}, {1060, y}), line({1060, y}, {916, y}),
                                                      line({916, y}, {1180, y}), line({1180, y}, {1316, y})};
    const struct {
        bool strict;
        std::vector<std::string> events;
    } cases[] = {
        {false, {"fail", "finish"}},  // direction not judged: the second touch completes the markers
        {true, {"fail", "fail", "fail", "finish"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strict);
        build({kHorizontal, kVertical});
        guide->setStrictDirection(c.strict);
        delegate.events.clear();
        for (const std::vector<Point>& attempt : attempts) {
            trace(attempt);
            if (guide->getCurrent() > 0) break;
        }
        EXPECT_EQ(delegate.events, c.events);
    }
}
