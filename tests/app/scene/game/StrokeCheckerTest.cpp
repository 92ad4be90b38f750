#include <gtest/gtest.h>

#include "Classes/scene/game/StrokeChecker.h"

using namespace engine;

namespace {

// A marker centred on `centre` (screen units, y up) with an 80 x 80 box and a 140 x 140 hit area.
StrokeChecker::Marker markerAt(int type, Point centre, bool hit = true) {
    StrokeChecker::Marker m;
    m.type = type;
    m.centre = centre;
    m.width = 80;
    m.hitRect = Rect(centre.x - 70, centre.y - 70, 140, 140);
    m.hit = hit;
    return m;
}

}  // namespace

TEST(StrokeChecker, HitRectangleIsTheMarkerGrownByHalfTheMargin) {
    struct Case {
        float winWidth;
        Point pos;
        Size marker;
        int wordOffsetx;
        float top;
        Rect expected;
    } cases[] = {
        // 2048 x 1536: margin 60, half 30; pos (100, 200), wordOffsetx 500, wordOffsety 100 + height 1536.
        {2048, {100, 200}, {80, 80}, 500, 100 + 1536, {570, 1326, 140, 140}},
        // 1024 wide: margin 30, half 15 (integer division of the truncated margin).
        {1024, {50, 100}, {40, 40}, 250, 50 + 768, {285, 663, 70, 70}},
        // 1000 wide: margin trunc(29.29) = 29, half 14; sizes truncated.
        {1000, {10.5f, 20.5f}, {39.5f, 39.5f}, 0, 600, {-3, 526, 68, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winWidth);
        Rect r = StrokeChecker::hitRect(c.pos, c.marker, c.wordOffsetx, c.top, c.winWidth);
        EXPECT_EQ(r, c.expected) << r.origin.x << "," << r.origin.y << " " << r.size.width << "x"
                                 << r.size.height;
    }
}

TEST(StrokeChecker, MarksOnlyMarkersUnderThePointEdgesIncluded) {
    std::vector<StrokeChecker::Marker> markers = {markerAt(0, {100, 100}, false),
                                                  markerAt(2, {400, 100}, false)};
    EXPECT_FALSE(StrokeChecker::markHits(markers, {250, 100}));
    EXPECT_TRUE(StrokeChecker::markHits(markers, {170, 170}));  // the corner of the first hit area
    EXPECT_TRUE(markers[0].hit);
    EXPECT_FALSE(markers[1].hit);
}

TEST(StrokeChecker, RejectsWhenAnyMarkerIsMissing) {
    std::vector<StrokeChecker::Marker> markers = {markerAt(0, {0, 0}), markerAt(1, {100, 0}, false),
                                                  markerAt(2, {200, 0})};
    EXPECT_EQ(StrokeChecker::judge(markers, 200), StrokeChecker::Verdict::MissedMarker);
    markers[1].hit = true;
    EXPECT_EQ(StrokeChecker::judge(markers, 200), StrokeChecker::Verdict::Accepted);
}

TEST(StrokeChecker, PathLengthLimitIsFactorTimesGuidePathPlusTwoMarkerWidths) {
    // Guide path 0 -> 300 -> 300,400: 700 long; markers 80 wide; limit K x (700 + 160).
    std::vector<StrokeChecker::Marker> markers = {markerAt(0, {0, 0}), markerAt(1, {300, 0}),
                                                  markerAt(2, {300, 400})};
    const float limit = StrokeChecker::kPathLengthFactor * 860;
    EXPECT_FLOAT_EQ(StrokeChecker::maxInkLength(markers), limit);
    struct Case {
        float ink;
        StrokeChecker::Verdict verdict;
    } cases[] = {
        {700, StrokeChecker::Verdict::Accepted},
        {limit, StrokeChecker::Verdict::Accepted},
        {limit + 1, StrokeChecker::Verdict::PathTooLong},
        {10 * limit, StrokeChecker::Verdict::PathTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ink);
        EXPECT_EQ(StrokeChecker::judge(markers, c.ink), c.verdict);
    }
}

TEST(StrokeChecker, GroupsWithFewerThanTwoMarkersAreExemptFromThePathTest) {
    std::vector<StrokeChecker::Marker> none;
    std::vector<StrokeChecker::Marker> one = {markerAt(0, {0, 0})};
    EXPECT_LT(StrokeChecker::maxInkLength(none), 0);
    EXPECT_EQ(StrokeChecker::judge(none, 1e6f), StrokeChecker::Verdict::Accepted);
    EXPECT_EQ(StrokeChecker::judge(one, 1e6f), StrokeChecker::Verdict::Accepted);
}

TEST(StrokeChecker, PathLengthOfAPolyline) {
    EXPECT_FLOAT_EQ(StrokeChecker::pathLength({}), 0);
    EXPECT_FLOAT_EQ(StrokeChecker::pathLength({{5, 5}}), 0);
    EXPECT_FLOAT_EQ(StrokeChecker::pathLength({{0, 0}, {3, 4}, {3, 10}}), 11);
}

TEST(StrokeChecker, TheLengthRuleComesFirstAndATapFinishesOnlyADot) {
    using V = StrokeChecker::Verdict;
    // A stroke 400 long (limit 2 x (400 + 160) = 1120) and a dot whose markers are 20 apart.
    const std::vector<StrokeChecker::Marker> stroke = {markerAt(0, {0, 0}), markerAt(2, {400, 0}, false)};
    const std::vector<StrokeChecker::Marker> dot = {markerAt(0, {0, 0}), markerAt(2, {20, 0})};
    // A short stroke: markers 100 apart, a little more than one marker width.
    const std::vector<StrokeChecker::Marker> shortStroke = {markerAt(0, {0, 0}), markerAt(2, {100, 0})};
    struct Case {
        const std::vector<StrokeChecker::Marker>* markers;
        float ink;
        V verdict;
    } cases[] = {
        {&stroke, 2000, V::PathTooLong},  // over-long, although a marker was missed
        {&stroke, 400, V::MissedMarker}, {&stroke, 79, V::TooShort},      // a tap, whatever is marked
        {&dot, 0, V::Accepted},                                           // a tap on a dot
        {&dot, 2000, V::PathTooLong},    {&shortStroke, 0, V::TooShort},  // a tap
        {&shortStroke, 19, V::TooShort},  // short of the guide path by more than a marker
        {&shortStroke, 30, V::Accepted},  // a short stroke, briefly traced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ink);
        EXPECT_EQ(StrokeChecker::judge(*c.markers, c.ink), c.verdict);
    }
    std::vector<StrokeChecker::Marker> allHit = stroke;
    allHit[1].hit = true;
    EXPECT_EQ(StrokeChecker::judge(allHit, 79), V::TooShort);
    EXPECT_EQ(StrokeChecker::judge(allHit, 80), V::Accepted);
}
