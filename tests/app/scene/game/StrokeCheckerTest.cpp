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

TEST(StrokeChecker, StrictDirectionRejectsAStrokeWhoseLastMarkerWasMetFirst) {
    // Start, middle and end 200 apart; orders are when each was first met, over the attempts and
    // in the touch being judged (-1: not met).
    struct Case {
        const char* name;
        int order[3], touchOrder[3];
        bool reversed;
    } cases[] = {
        {"in order", {1, 5, 9}, {1, 5, 9}, false},
        {"backwards", {9, 5, 1}, {9, 5, 1}, true},
        {"start and end met together", {3, 4, 3}, {3, 4, 3}, false},
        {"first half, then the rest", {1, 5, 9}, {-1, 7, 9}, false},
        {"back half, then back to the start", {9, 5, 1}, {9, 6, -1}, true},
        {"back half, then the whole stroke right", {12, 5, 1}, {12, 14, 20}, false},
        {"the whole stroke backwards after a right half", {1, 5, 12}, {20, 16, 12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StrokeChecker::Marker> markers = {markerAt(StrokeChecker::kStart, {0, 0}),
                                                      markerAt(StrokeChecker::kMiddle, {200, 0}),
                                                      markerAt(StrokeChecker::kEnd, {400, 0})};
        for (int i = 0; i < 3; ++i) {
            markers[size_t(i)].hitOrder = c.order[i];
            markers[size_t(i)].touchHitOrder = c.touchOrder[i];
        }
        EXPECT_EQ(StrokeChecker::isReversed(markers), c.reversed);
        EXPECT_EQ(StrokeChecker::judge(markers, 400, StrokeChecker::kPathLengthFactor, true),
                  c.reversed ? StrokeChecker::Verdict::WrongDirection : StrokeChecker::Verdict::Accepted);
        EXPECT_EQ(StrokeChecker::judge(markers, 400), StrokeChecker::Verdict::Accepted) << "direction off";
    }
    // A missing marker is a miss first: the rest of a backwards half may still come.
    std::vector<StrokeChecker::Marker> half = {markerAt(StrokeChecker::kStart, {0, 0}, false),
                                               markerAt(StrokeChecker::kEnd, {400, 0})};
    half[1].hitOrder = half[1].touchHitOrder = 1;
    EXPECT_EQ(StrokeChecker::judge(half, 200, StrokeChecker::kPathLengthFactor, true),
              StrokeChecker::Verdict::MissedMarker);
}

TEST(StrokeChecker, AMarkerKeepsTheOrderItWasFirstMetIn) {
    std::vector<StrokeChecker::Marker> markers = {markerAt(StrokeChecker::kStart, {0, 0}, false),
                                                  markerAt(StrokeChecker::kEnd, {400, 0}, false)};
    StrokeChecker::markHits(markers, Point(0, 0), 3);
    StrokeChecker::markHits(markers, Point(400, 0), 4);
    StrokeChecker::markHits(markers, Point(0, 0), 5);  // back over the start
    EXPECT_EQ(markers[0].hitOrder, 3);
    EXPECT_EQ(markers[0].touchHitOrder, 3);
    EXPECT_EQ(markers[1].hitOrder, 4);
    EXPECT_FALSE(StrokeChecker::isReversed(markers));
}
