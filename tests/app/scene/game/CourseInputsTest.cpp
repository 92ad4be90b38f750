// Course files that once made the loader misbehave (found by fuzz/fuzz_course). Each must load
// without undefined behaviour (the sanitizer build stops at any) and within bounded memory.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "tests/app/scene/game/GameTestSupport.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// One character with one stroke of one segment, and the given brush width and run length.
std::string course(const std::string& strokeWidth, const std::string& totalPoints) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>zz_cn</key><dict><key>iPad</key><dict>"
           "<key>bg_image_name</key><string>zz.png</string>"
           "<key>stroke_width</key><string>" +
           strokeWidth +
           "</string>"
           "<key>demo_writing_points</key><array><array><dict>"
           "<key>direction</key><string>1</string><key>start_point</key><string>{10,20}</string>"
           "<key>total_points</key><string>" +
           totalPoints +
           "</string></dict></array></array>"
           "<key>guiding_point_images</key><array/>"
           "</dict></dict></dict></plist>\n";
}

class CourseInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->setWinSize(Size(2048, 1536));
        gametest::clearCourse();
    }
    void TearDown() override {
        gametest::clearCourse();
        AutoreleasePool::getInstance().clear();
    }
    // Loads the text as the course; the first character's first stroke.
    // The first stroke's demonstration points; null when the course did not load.
    const std::vector<DemoPoint>* loadFirstStroke(const std::string& text) {
        const std::string path = dir / "course.plist";
        FILE* file = std::fopen(path.c_str(), "w");
        std::fputs(text.c_str(), file);
        std::fclose(file);
        parser.setCourseFile(path);
        if (parser.parserGuanka() != 1) return nullptr;
        m_strokes = gameState().arrayWords->at<PicInfo>(0)->getStrokes();
        return m_strokes && !m_strokes->demo.empty() ? &m_strokes->demo[0] : nullptr;
    }
    TempDir dir;
    GuankaParser parser;
    std::shared_ptr<const CharacterStrokes> m_strokes;
};

TEST_F(CourseInputsTest, HugeNumbersAreHeldToTheArtworksExtent) {
    struct Case {
        const char* strokeWidth;
        const char* totalPoints;
        int brushWidth;    // at 1536 high: 2 screen units per data unit
        size_t runPoints;  // every fourth of n = 2 x total candidates, and the last
    } cases[] = {
        {"26", "10", 52, 6},
        // Beyond int after scaling: the brush width was undefined behaviour.
        {"2000000000", "1", 2048, 1},
        {"99999999999999999999", "1", 2048, 1},
        {"-2000000000", "1", -2048, 1},
        // A run of 400 million points took gigabytes before the loader gave up.
        {"26", "400000000", 52, 513},
        {"26", "99999999999999999999", 52, 513},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.strokeWidth) + " / " + c.totalPoints);
        gametest::clearCourse();
        const std::vector<DemoPoint>* stroke = loadFirstStroke(course(c.strokeWidth, c.totalPoints));
        ASSERT_NE(stroke, nullptr);
        EXPECT_EQ(parser.getBrushWidth(), c.brushWidth);
        EXPECT_EQ(stroke->size(), c.runPoints);
    }
}

}  // namespace
