// Characters the app's font lacks (text from outside, such as a store page's update note) are drawn
// from the system's CJK font glyph by glyph, and a character that no font has shows as a box:
// nothing is left as a hole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

constexpr const char* kSystemCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";  // scripts/bootstrap

struct Ink {
    int width = 0;
    int pixels = 0;  // coverage above half
};

Ink inkOf(const Font& font, const std::string& text) {
    std::vector<uint8_t> coverage;
    Ink ink;
    int height = 0;
    if (!font.renderLine(text, coverage, ink.width, height)) return ink;
    ink.pixels = int(std::count_if(coverage.begin(), coverage.end(), [](uint8_t c) { return c > 127; }));
    return ink;
}

// UTF-8 characters of a text.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

class FontFallbackTest : public lianzi::test::HeadlessTest {
protected:
    Size windowSize() const override { return Size(1024, 768); }
    void SetUp() override {
        HeadlessTest::SetUp();
        Font::clearCache();
        const std::string appFont = std::string(LIANZI_RESOURCES_DIR) + "/fonts/hkww.ttf";
        if (!std::filesystem::exists(appFont) || !std::filesystem::exists(kSystemCjk))
            GTEST_SKIP() << "needs " << appFont << " and " << kSystemCjk;
        font = Font::open(appFont, 48);
        system = Font::open(kSystemCjk, 48);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(system, nullptr);
    }
    void TearDown() override {
        font.reset();
        system.reset();
        Font::clearCache();
        HeadlessTest::TearDown();
    }
    std::shared_ptr<Font> font, system;
};

TEST_F(FontFallbackTest, AStorePagesNoteDrawsEveryCharacter) {
    const std::string note = "修复已知问题，优化用户体验…";
    int fromSystem = 0;
    for (const std::string& c : characters(note)) {
        SCOPED_TRACE(c);
        const Ink ink = inkOf(*font, c), reference = inkOf(*system, c);
        EXPECT_GT(ink.pixels, reference.pixels / 3) << "a hole";
        EXPECT_EQ(font->measure(c), ink.width);
        // The glyph is the system font's own (same ink), when the app's font lacks it.
        fromSystem += ink.pixels == reference.pixels && ink.width == reference.width;
    }
    // The app's font holds only the interface's and the course's characters.
    EXPECT_GT(fromSystem, 0);
    // The whole line measures as its parts, and fits as it measures.
    int sum = 0;
    for (const std::string& c : characters(note)) sum += font->measure(c);
    EXPECT_EQ(font->measure(note), sum);
    EXPECT_EQ(inkOf(*font, note).width, sum);
    EXPECT_EQ(font->fit(note, sum), note.size());
    EXPECT_LT(font->fit(note, sum - 1), note.size());
}

TEST_F(FontFallbackTest, ACharacterNoFontHasShowsAsABox) {
    const std::string privateUse = "\xEE\x80\x80";  // U+E000
    const Ink box = inkOf(*font, privateUse);
    EXPECT_GT(box.width, 0);
    EXPECT_GT(box.pixels, 0);
    // Between other characters it takes its own room and leaves theirs alone.
    EXPECT_EQ(font->measure("A" + privateUse + "B"), font->measure("A") + box.width + font->measure("B"));
    EXPECT_FALSE(font->covers(privateUse));
    EXPECT_TRUE(font->covers("A"));
    // A variation selector has no look of its own: nothing is drawn for it.
    EXPECT_EQ(font->measure("A\xEF\xB8\x8F"), font->measure("A"));
}

}  // namespace
