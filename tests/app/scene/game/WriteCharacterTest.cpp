// Writes whole characters of the real course stroke by stroke through the lesson's set-up (sheet,
// model view, pad, guide view), tracing along each stroke's guide markers, and checks the ink,
// the markers and the reports. Screenshots go to $LIANZI_SHOT_DIR when it is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "Classes/scene/game/StrokeChecker.h"
#include "Classes/scene/game/TraceChecker.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "tests/app/scene/game/GameTestSupport.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

// Points 8 screen units apart through the centres of the stroke's tested markers, in data order.
std::vector<Point> alongMarkers(const std::vector<StrokeChecker::Marker>& markers) {
    std::vector<Point> path;
    for (size_t i = 0; i + 1 < markers.size(); ++i) {
        const Point a = markers[i].centre, b = markers[i + 1].centre;
        const int n = std::max(1, static_cast<int>(a.distance(b) / 8));
        for (int k = 0; k < n; ++k) path.push_back(a + (b - a) * (static_cast<float>(k) / n));
    }
    if (!markers.empty()) path.push_back(markers.back().centre);
    if (path.size() == 1) path.push_back(path.front() + Point(1, 0));
    return path;
}

bool isInk(const Color4B& c) {
    return c.r > 150 && c.g < 90 && c.b < 90;
}

class WriteCharacterTest : public HeadlessTest, public ::testing::WithParamInterface<std::string> {
protected:
    Size windowSize() const override { return Size(2048, 1536); }
    void SetUp() override {
        HeadlessTest::SetUp();
        gametest::installRecordingAudio();
        gametest::clearCourse();
        ASSERT_GT(parser.parserGuanka(), 300);
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        gametest::clearCourse();
    }
    void shot(const std::string& name) {
        const char* dir = std::getenv("LIANZI_SHOT_DIR");
        if (dir && *dir) headless().screenshot(std::string(dir) + "/" + name + ".png");
    }
    GuankaParser parser;
};

}  // namespace

TEST_P(WriteCharacterTest, TracingAlongTheMarkersWritesTheWholeCharacter) {
    const std::string key = GetParam();
    const int level = parser.getLevelOfKeyZi(key);
    PicInfo* word = gameState().arrayWords->at<PicInfo>(static_cast<size_t>(level));
    ASSERT_EQ(word->keyZi, key);
    TraceLesson lesson(parser.getBrushWidth(), gameState().arrayWords, level);
    lesson.setMode(0);
    const size_t strokes = word->strokeCount();
    ASSERT_GT(strokes, 0u);
    ASSERT_EQ(word->getStrokes()->demo.size(), strokes);

    // The model under every tested marker: the picture is opaque there.
    RefPtr<Image> picture = Image::create();  // kept across frames (the pool drains each frame)
    ASSERT_TRUE(picture->initWithImageFile(FileUtils::getInstance()->fullPathForFilename(word->picLetter)));

    headless().step();
    shot(key + "_0_start");
    std::vector<Point> inked;
    for (size_t k = 0; k < strokes; ++k) {
        SCOPED_TRACE("stroke " + std::to_string(k));
        ASSERT_EQ(lesson.getGuideView()->getCurrent(), static_cast<int>(k));
        const std::vector<StrokeChecker::Marker> markers = lesson.getGuideView()->currentMarkers();
        ASSERT_GE(markers.size(), 2u);
        for (const StrokeChecker::Marker& m : markers) {
            // Screen to artwork pixels of the picture (y down from its top).
            const int px = static_cast<int>(m.centre.x - lesson.getLessonContext().wordOffsetx),
                      py = static_cast<int>(lesson.getLessonContext().wordOffsety + 1536 - m.centre.y);
            EXPECT_GT(picture->getPixel(px, py).a, 128) << "marker off the model at " << px << "," << py;
        }
        // The start marker shows where the stroke starts.
        ASSERT_GE(lesson.getGuideView()->getTishiSprites()->count(), 1u);
        Node* start = static_cast<Node*>(lesson.getGuideView()->getTishiSprites()->objectAtIndex(0));
        EXPECT_NEAR(start->getPositionX(), markers.front().centre.x, 1.0);
        EXPECT_NEAR(start->getPositionY(), markers.front().centre.y, 1.0);

        lesson.events.clear();
        lesson.touch(alongMarkers(markers), true);
        const std::vector<std::string> want =
            k + 1 < strokes ? std::vector<std::string>{"finish"} : std::vector<std::string>{"finish", "last"};
        EXPECT_EQ(lesson.events, want);
        for (const StrokeChecker::Marker& m : markers) inked.push_back(m.centre);
        headless().step(0.2f);
        shot(key + "_" + std::to_string(k + 1) + "_after");
    }
    // Every stroke is kept in the committed layer where its markers were (pad coordinates). Where
    // the curve slows to the stroke's last point its steps get tiny and a pixel or two between
    // them may stay empty: 12 of the 16 pixels around each centre must be ink.
    const Rect sheet = lesson.getSheetRect();
    for (const Point& p : inked) {
        const Rect around(p.x - sheet.origin.x - 2, p.y - sheet.origin.y - 2, 4, 4);
        EXPECT_GE(gametest::inkedPixels(lesson.getPad()->getCommittedLayer(), around), 12)
            << "no ink at " << p.x << "," << p.y;
    }
    // And it shows on screen: ink-red where no marker lies on top (the last stroke's start marker
    // stays until the lesson moves on).
    int red = 0;
    for (const Point& p : inked)
        red += isInk(headless().pixelAt(static_cast<int>(p.x), static_cast<int>(p.y)));
    EXPECT_GE(red, static_cast<int>(inked.size()) - 1);
}

TEST_P(WriteCharacterTest, AWrongStrokeIsRetractedAndLeavesNoInk) {
    const std::string key = GetParam();
    TraceLesson lesson(parser.getBrushWidth(), gameState().arrayWords, parser.getLevelOfKeyZi(key));
    lesson.setMode(0);
    headless().step();
    // Only the first half of the character's longest stroke.
    PicInfo* word = lesson.getLessonContext().word();
    size_t longest = 0, most = 0;
    for (size_t k = 0; k < word->strokeCount(); ++k) {
        lesson.getGuideView()->showTishi(static_cast<int>(k));
        const size_t n = lesson.getGuideView()->currentMarkers().size();
        if (n > most) most = n, longest = k;
    }
    lesson.getGuideView()->showTishi(static_cast<int>(longest));
    std::vector<StrokeChecker::Marker> markers = lesson.getGuideView()->currentMarkers();
    ASSERT_GE(markers.size(), 4u);
    markers.resize(markers.size() / 2);
    const std::vector<Point> path = alongMarkers(markers);
    lesson.touch(path, true);
    EXPECT_EQ(lesson.events, (std::vector<std::string>{"fail"}));
    EXPECT_TRUE(lesson.getPad()->isFailing());
    headless().step(3.0f);
    EXPECT_FALSE(lesson.getPad()->isFailing());
    shot(key + "_retracted");
    // Clear again, but for a few pixels where a cap drawn at the end of one frame's ink stuck out
    // past the curve (alpha above 8 counts).
    const Rect sheet = lesson.getSheetRect();
    EXPECT_LE(
        gametest::inkedPixels(lesson.getPad()->getCanvas(), Rect(0, 0, sheet.size.width, sheet.size.height)),
        16);
}

TEST_P(WriteCharacterTest, TheDemonstrationDrawsOverTheModel) {
    const std::string key = GetParam();
    const int level = parser.getLevelOfKeyZi(key);
    PicInfo* word = gameState().arrayWords->at<PicInfo>(static_cast<size_t>(level));
    TraceLesson lesson(parser.getBrushWidth(), gameState().arrayWords, level);
    lesson.setMode(3);
    EXPECT_TRUE(lesson.getPad()->isDemoRunning());
    EXPECT_EQ(lesson.getGuideView()->getTishiSprites()->count(), 0u);
    // A tenth of a second per demonstration record.
    size_t records = 0;
    for (const std::vector<DemoPoint>& stroke : word->getStrokes()->demo) records += stroke.size();
    headless().step(records * 0.1f + 0.5f);
    EXPECT_FALSE(lesson.getPad()->isDemoRunning());
    shot(key + "_demo");
    // The demonstration's ink runs through the stroke markers of every stroke (ink within 8 pixels
    // of a marker's centre: the line starts half a step in from its first point); its curve may
    // cut a sharp corner, so nine in ten are enough.
    const Rect sheet = lesson.getSheetRect();
    int inked = 0, total = 0;
    for (size_t k = 0; k < word->strokeCount(); ++k) {
        lesson.getGuideView()->showTishi(static_cast<int>(k));
        for (const StrokeChecker::Marker& m : lesson.getGuideView()->currentMarkers()) {
            const Rect around(m.centre.x - sheet.origin.x - 8, m.centre.y - sheet.origin.y - 8, 16, 16);
            inked += gametest::inkedPixels(lesson.getPad()->getCanvas(), around) > 0;
            ++total;
        }
    }
    EXPECT_GE(inked * 10, total * 9) << inked << " of " << total << " markers under demonstration ink";
}

INSTANTIATE_TEST_SUITE_P(RealCourse, WriteCharacterTest,
                         ::testing::Values("shi2_cn", "ri4_cn", "xue2_cn", "guo4_cn"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
