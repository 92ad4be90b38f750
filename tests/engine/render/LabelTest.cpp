// Labels: sizes from the font's real metrics, line breaking, alignment, and a missing font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

// The app's font when the assets are there, else a Debian CJK font (fonts-wqy-microhei).
std::string testFont() {
    // The tests compare a label with this same font's own measurements instead of fixed widths, so
    // either file will do. If neither can be opened, SetUp fails and names the path.
    const std::string app = std::string(LIANZI_RESOURCES_DIR) + "/fonts/hkww.ttf";
    if (std::filesystem::exists(app)) return app;
    return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

// Keeps a running scene and the font at size 40, the size most labels here use, so that what a
// label reports can be checked against what the font measures.
class LabelTest : public lianzi::test::HeadlessTest {
protected:
    // inkColumns turns rows over with 719 - y, so this height and that number must change
    // together.
    Size windowSize() const override { return Size(1280, 720); }
    void SetUp() override {
        HeadlessTest::SetUp();
        scene = Scene::create();
        headless().run(scene);
        font = Font::open(testFont(), 40);
        ASSERT_NE(font, nullptr) << testFont();
    }
    // Columns (x) of the frame with any lit pixel in rows y0..y1 (window coordinates).
    std::pair<int, int> inkColumns(int y0, int y1) {
        // Image rows count from the top and window rows from the bottom: y = 300 reads image row
        // 419. Only red is tested, against 100, so faint edges do not count, and neither would
        // text in a colour with little red.
        Image* frame = headless().capture();
        int minX = 1 << 30, maxX = -1;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < frame->getWidth(); ++x)
                if (frame->getPixel(x, 719 - y).r > 100) minX = std::min(minX, x), maxX = std::max(maxX, x);
        // With no lit pixel the pair stays (1 << 30, -1); callers test for a negative second value
        // to mean no ink.
        return {minX, maxX};
    }
    Scene* scene = nullptr;
    std::shared_ptr<Font> font;
};

TEST_F(LabelTest, ContentSizeComesFromTheFontMetrics) {
    const int lineHeight = font->getLineHeight();
    // The bounds are wide, 36 to 64 for size 40, because the metrics depend on which font was
    // found.
    EXPECT_GT(lineHeight, 40 * 0.9);
    EXPECT_LT(lineHeight, 40 * 1.6);
    struct Case {
        const char* text;
        size_t lines;
    } cases[] = {{"练字", 1}, {"练字\n写字", 2}, {"a\n\nb", 3}, {"font", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithTTF(c.text, testFont(), 40);
        ASSERT_TRUE(label->hasFont());
        // An empty line counts as well: "a\n\nb" has three lines and is three line heights tall.
        EXPECT_EQ(label->getStringNumLines(), c.lines);
        EXPECT_EQ(label->getContentSize().height, float(c.lines * lineHeight));
        EXPECT_EQ(label->getLineHeight(), lineHeight);
    }
    Label* label = Label::createWithTTF("练字", testFont(), 40);
    EXPECT_EQ(label->getContentSize().width, float(font->measure("练字")));
    EXPECT_GT(label->getContentSize().width, 60);
    // The new size must be there at once, without a frame being run in between.
    label->setString("练");
    EXPECT_EQ(label->getContentSize().width, float(font->measure("练")));
}

TEST_F(LabelTest, DimensionsFixTheSizeAndWrapLongText) {
    const std::string text = "一二三四五六七八九十一二三四五六七八九十";
    Label* label = Label::createWithTTF(text, testFont(), 40, Size(205, 400));
    EXPECT_EQ(label->getContentSize(), Size(205, 400));
    // At a full 40 per character, five fit into 205 (200), so twenty characters need at least four
    // lines.
    ASSERT_GE(label->getStringNumLines(), 4u);
    for (const std::string& line : label->getLines()) EXPECT_LE(font->measure(line), 205);
    std::string joined;
    for (const std::string& line : label->getLines()) joined += line;
    EXPECT_EQ(joined, text);  // nothing lost at the breaks

    // Latin text breaks between words.
    Label* words = Label::createWithTTF("write the character again", testFont(), 40, Size(260, 0));
    // A height of 0 leaves the box open downwards: the width still wraps the text, and the height
    // follows from the number of lines.
    for (const std::string& line : words->getLines()) {
        EXPECT_LE(font->measure(line), 260);
        EXPECT_NE(line.front(), ' ');
    }
    EXPECT_EQ(words->getContentSize().height, float(words->getStringNumLines() * font->getLineHeight()));
}

TEST_F(LabelTest, AlignmentPlacesTheInkInsideTheBox) {
    struct Case {
        const char* name;
        TextHAlignment align;
        int expectMin, expectMax;  // where the ink may lie
    } cases[] = {
        {"left", TextHAlignment::LEFT, 100, 100 + 200},
        {"center", TextHAlignment::CENTER, 100 + 250 - 100, 100 + 250 + 100},
        {"right", TextHAlignment::RIGHT, 600 - 200, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's label must go first, or its ink would be counted with this one's.
        scene->removeAllChildren();
        Label* label =
            Label::createWithTTF("练字", testFont(), 40, Size(500, 100), c.align, TextVAlignment::CENTER);
        // With the anchor at the lower left corner the box covers x 100 to 600 and y 300 to 400,
        // which the expected ranges are worked out from. Two characters are about 80 wide, so a
        // 200-wide range per alignment leaves room for either font.
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(100, 300);
        scene->addChild(label);
        headless().step();
        const auto cols = inkColumns(300, 400);
        ASSERT_GE(cols.second, 0) << "no ink drawn";
        EXPECT_GE(cols.first, c.expectMin);
        EXPECT_LE(cols.second, c.expectMax);
        // Vertically centred: nothing in the top or bottom 20 rows of the box.
        EXPECT_LT(inkColumns(381, 399).second, 0);
        EXPECT_LT(inkColumns(300, 318).second, 0);
    }
}

TEST_F(LabelTest, ColourTintsTheGlyphs) {
    Label* label = Label::createWithTTF("一二", testFont(), 80);
    label->setColor(Color3B(37, 101, 130));
    label->setPosition(640, 360);
    scene->addChild(label);
    headless().step();
    // Fully covered glyph pixels take the colour exactly; no pixel is brighter than it.
    Image* frame = headless().capture();
    int exact = 0, brighter = 0;
    for (int y = 0; y < frame->getHeight(); ++y)
        for (int x = 0; x < frame->getWidth(); ++x) {
            const Color4B c = frame->getPixel(x, y);
            // One step either way allows for rounding. Partly covered edge pixels blend towards
            // the dark background and count neither as exact nor as brighter; size 80 gives
            // strokes thick enough to have many fully covered pixels.
            exact += std::abs(c.r - 37) <= 1 && std::abs(c.g - 101) <= 1 && std::abs(c.b - 130) <= 1;
            brighter += (c.r > 38 || c.g > 102 || c.b > 131) ? 1 : 0;
        }
    EXPECT_GT(exact, 50);
    EXPECT_EQ(brighter, 0);
}

TEST_F(LabelTest, AMissingFontGivesAnEmptyLabelWithoutCrashing) {
    Label* label = Label::createWithTTF("练字", "fonts/no-such-font.ttf", 40, Size(300, 100));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->hasFont());
    EXPECT_TRUE(headless().logContains("no-such-font.ttf"));
    // The size asked for is kept without a font, so a layout built around the label holds.
    EXPECT_EQ(label->getContentSize(), Size(300, 100));
    // Changing the text, adding the label and drawing a frame must each cope with there being no
    // font.
    label->setString("again");
    label->setPosition(640, 360);
    scene->addChild(label);
    headless().step();
    EXPECT_LT(inkColumns(0, 719).second, 0);
    Label* bare = Label::createWithTTF("练字", "", 40);
    // Without dimensions there is neither text measurement nor box to take a size from, so it is
    // zero.
    EXPECT_EQ(bare->getContentSize(), Size(0, 0));
}

}  // namespace
