// The parent's two stroke settings in the lesson: strokes judged in their direction, and the hint
// (the stroke's demonstration played once on the pad) after the set number of misses in a row.

#include <string>
#include <vector>

#include "Classes/scene/game/DrawLineNode.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "tests/app/scene/game/LessonFixture.h"

using namespace engine;
using lessontest::LessonTest;

namespace {

// Tests detect a refused stroke by counting this path among the effects played.
constexpr const char* kWrong = "data/qiaolumen/sound/se_wrong.wav";

// Every test drives the real pad with window-space drags. The helpers build either a correct
// stroke from the guide's current markers or a certain miss, and results are read back from the
// guide, the sound log and the pad's render textures.
class LessonGuidanceTest : public LessonTest {
protected:
    // Tests that change a stroke setting in gameState do so before this call, and the guide must
    // show the strictness right after it.
    void openShi() {
        // No rating prompt over the lesson.
        UserDefault::getInstance()->setBoolForKey("key_comment", true);
        open(levelOf("shi2_cn"));
        headless().step();
    }
    UIViewWordWrite* pad() { return lesson()->getPad(); }
    UIViewWorld* guide() { return lesson()->getGuideView(); }

    // The current stroke along its markers' centres, a point every 8 units, in window points.
    std::vector<Vec2> strokePath() {
        // The list must hold at least one marker, because its last centre is always added below.
        const std::vector<StrokeChecker::Marker> markers = guide()->currentMarkers();
        std::vector<Vec2> path;
        for (size_t i = 0; i + 1 < markers.size(); ++i) {
            const Vec2 a = markers[i].centre, b = markers[i + 1].centre;
            // Centres 50 apart give int(6.25) = 6 steps of about 8.3 units. The lower bound of 1
            // keeps markers closer than 8 units from dividing by zero.
            const int n = std::max(1, int(a.distance(b) / 8));
            for (int k = 0; k < n; ++k) path.push_back(a + (b - a) * (float(k) / n));
        }
        // Each segment stops short of its end point, so the final centre has to be added by hand.
        path.push_back(markers.back().centre);
        return path;
    }
    // A stroke in the pad's top-left corner, far from every marker of the character.
    void miss() {
        // The pad's own rectangle is carried into window coordinates, since drags are given there.
        const Rect box =
            rectApplyTransform(Rect(Vec2(), pad()->getContentSize()), pad()->getNodeToWorldTransform());
        const Vec2 from(box.getMinX() + 20, box.getMaxY() - 20);
        std::vector<Vec2> path;
        // Thirteen points, 96 units to the right, starting 20 units inside the corner.
        for (int i = 0; i <= 12; ++i) path.push_back(from + Vec2(float(i) * 8, 0));
        headless().drag(path);
        // The pad has to finish failing before the next stroke, so misses can be made back to
        // back.
        waitForRetraction();
    }
    void waitForRetraction() {
        // The limit of 120 frames turns a pad that never recovers into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 120 && pad()->isFailing(); ++i) headless().step();
    }
    // Non-transparent pixels of a render texture.
    static int inkedPixels(RenderTexture* target) {
        // -1 fails both the "some ink" and the "no ink" checks, so an absent texture cannot pass
        // for a blank one.
        if (!target) return -1;
        RefPtr<Image> image(target->newImage());
        if (!image) return -1;
        const unsigned char* data = image->getData();
        int n = 0;
        // Starts at byte 3 and moves by 4, reading only the alpha of each four-byte pixel.
        for (size_t i = 3; i < size_t(image->getWidth()) * size_t(image->getHeight()) * 4; i += 4)
            n += data[i] != 0;
        return n;
    }
    int wrongSounds() {
        int n = 0;
        // This is a running total, so callers compare it before and after.
        for (const std::string& e : audio()->effectsPlayed()) n += e == kWrong;
        return n;
    }
};

TEST_F(LessonGuidanceTest, DirectionCountsOnlyWithTheParentsSettingAndAHalfLiftedStrokeStillPasses) {
    struct Case {
        const char* name;
        bool strict;
        bool reversed;
        bool inTwoHalves;
        bool accepted;
    } cases[] = {
        {"off, right", false, false, false, true}, {"off, reversed", false, true, false, true},
        {"off, halves", false, false, true, true}, {"off, reversed halves", false, true, true, true},
        {"on, right", true, false, false, true},   {"on, reversed", true, true, false, false},
        {"on, halves", true, false, true, true},   {"on, reversed halves", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameState().strict_direction = c.strict;
        openShi();
        ASSERT_EQ(guide()->getStrictDirection(), c.strict);
        std::vector<Vec2> path = strokePath();
        ASSERT_GT(path.size(), 6u);
        if (c.reversed) std::reverse(path.begin(), path.end());
        const int wrongBefore = wrongSounds();
        if (c.inTwoHalves) {
            const size_t half = path.size() / 2;
            // Both halves contain the point at index half, so no gap opens between them: 21 points
            // split into 0 to 10 and 10 to 20.
            headless().drag(std::vector<Vec2>(path.begin(), path.begin() + long(half) + 1));
            ASSERT_EQ(guide()->getCurrent(), 0);
            waitForRetraction();
            headless().drag(std::vector<Vec2>(path.begin() + long(half), path.end()));
        } else {
            headless().drag(path);
        }
        EXPECT_EQ(guide()->getCurrent(), c.accepted ? 1 : 0);
        const int misses = c.inTwoHalves ? 2 : 1;
        // Each lift short of a finished stroke sounds once. An accepted stroke in two halves
        // therefore gives 1 and a whole one 0; refused ones give 2 and 1.
        EXPECT_EQ(wrongSounds() - wrongBefore, c.accepted ? misses - 1 : misses);
        if (!c.accepted) {
            EXPECT_TRUE(pad()->isFailing()) << "a backwards stroke retracts as any wrong stroke";
            waitForRetraction();
            // Then the same stroke written the right way is taken.
            std::vector<Vec2> right = strokePath();
            headless().drag(right);
            EXPECT_EQ(guide()->getCurrent(), 1);
        }
    }
    // gameState outlives the lesson, so the setting is put back for the tests that follow.
    gameState().strict_direction = false;
}

TEST_F(LessonGuidanceTest, TheHintComesAfterTheSetNumberOfMissesInARowAndNotBefore) {
    for (int setting : {0, 2, 3, 5}) {
        SCOPED_TRACE(setting);
        gameState().hint_misses = setting;
        openShi();
        // With the hint off, six misses go one past the largest setting tried, 5, and none may
        // bring it up.
        const int shown = setting == 0 ? 6 : setting;  // misses made
        for (int i = 1; i <= shown; ++i) {
            miss();
            const bool due = setting > 0 && i == setting;
            EXPECT_EQ(pad()->isHintShowing(), due) << "after miss " << i;
            if (due) break;
        }
        EXPECT_EQ(guide()->getCurrent(), 0);
    }
    gameState().hint_misses = kDefaultHintMisses;
}

TEST_F(LessonGuidanceTest, TheHintDrawsTheStrokeOnceWritesNothingForTheChildAndCountsAfreshAfterIt) {
    // The miss counts below are written for a setting of 3.
    ASSERT_EQ(gameState().hint_misses, 3);
    openShi();
    miss();
    miss();
    EXPECT_FALSE(pad()->isHintShowing());
    miss();
    ASSERT_TRUE(pad()->isHintShowing());
    headless().step(0.5f);
    shot("hint");
    EXPECT_GT(inkedPixels(pad()->getCanvas()), 0) << "the stroke is drawn on the pad";
    for (int i = 0; i < 600 && pad()->isHintShowing(); ++i) headless().step();
    EXPECT_FALSE(pad()->isHintShowing()) << "it ends by itself";
    EXPECT_EQ(inkedPixels(pad()->getCanvas()), 0) << "and is wiped";
    EXPECT_EQ(inkedPixels(pad()->getCommittedLayer()), 0) << "never kept as the child's ink";
    EXPECT_EQ(guide()->getCurrent(), 0) << "never counted as the stroke";
    // The demonstration passes over the markers without hitting them, so the child still has the
    // whole stroke to write.
    for (const StrokeChecker::Marker& m : guide()->currentMarkers()) EXPECT_FALSE(m.hit);

    // The count starts again: two more misses show nothing, the third the hint again.
    miss();
    miss();
    EXPECT_FALSE(pad()->isHintShowing());
    miss();
    ASSERT_TRUE(pad()->isHintShowing());
    // A touch while it plays wipes it and writes as usual.
    headless().step(0.3f);
    headless().drag(strokePath());
    EXPECT_FALSE(pad()->isHintShowing());
    EXPECT_EQ(guide()->getCurrent(), 1);
    // Two more seconds show that the interrupted hint does not come back.
    headless().step(2.0f);
    EXPECT_FALSE(pad()->isHintShowing());
}

TEST_F(LessonGuidanceTest, MissesAtTwoStrokesDoNotAddUp) {
    openShi();
    miss();
    miss();
    headless().drag(strokePath());
    // The finished stroke clears its two misses; otherwise the next miss, the third in total,
    // would already bring the hint.
    ASSERT_EQ(guide()->getCurrent(), 1);
    miss();
    miss();
    EXPECT_FALSE(pad()->isHintShowing());
    miss();
    EXPECT_TRUE(pad()->isHintShowing());
}

TEST_F(LessonGuidanceTest, AModeChangeEndsTheHintAndStartsTheCountAgain) {
    openShi();
    miss();
    miss();
    miss();
    ASSERT_TRUE(pad()->isHintShowing());
    press(UIViewXuehanzi::kBtnMode2);
    EXPECT_FALSE(pad()->isHintShowing());
    // Time has to pass here, as a hint that was hidden but still running would draw on the canvas
    // again.
    headless().step(2.0f);
    EXPECT_EQ(inkedPixels(pad()->getCanvas()), 0);
    miss();
    miss();
    EXPECT_FALSE(pad()->isHintShowing()) << "misses before the mode change do not count";
}

}  // namespace
