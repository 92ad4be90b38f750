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

// The font keeps what it measured and which face holds each character: answers given again, after
// many other texts and for texts that differ only late or in their length, are the first ones.
TEST_F(FontFallbackTest, AnswersAskedAgainAreTheFirstOnes) {
    const std::vector<std::string> texts = {
        "A",
        "AB",
        std::string("AB\0C", 4),
        std::string("AB\0D", 4),
        "\xC3",           // cut-off sequence
        "\xC3\xA9",       // e acute
        "\x80\x80\x80",   // stray continuation bytes
        "\xEE\x80\x80",   // no font has it: a box
        "\xE2\x80\xA6",   // ellipsis
        "A\xEF\xB8\x8F",  // with a variation selector
        "修复已知问题，优化用户体验…",
        "修复已知问题，优化用户体验",
        "The quick brown fox jumps over the lazy dog",
        "The quick brown fox jumps over the lazy dof",
        "写字\xEE\x80\x80abc\xC3\xA9写",
    };
    struct Answers {
        int width = 0;
        std::vector<size_t> fits;
        std::vector<uint8_t> coverage;
        int coverageWidth = 0;
    };
    const int widths[] = {1, 30, 100, 250, 1000};
    auto ask = [&](const std::string& text) {
        Answers a;
        a.width = font->measure(text);
        for (int w : widths) a.fits.push_back(font->fit(text, w));
        int height = 0;
        font->renderLine(text, a.coverage, a.coverageWidth, height);
        return a;
    };
    std::vector<Answers> first;
    for (const std::string& text : texts) first.push_back(ask(text));
    // Enough other texts to pass over every kept answer more than once.
    for (int i = 0; i < 600; ++i) {
        const std::string other = "x" + std::to_string(i) + "修" + std::string(size_t(i % 9), 'y');
        font->measure(other);
        font->fit(other, 10 + i % 200);
    }
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(testing::PrintToString(texts[i]));
            const Answers again = ask(texts[i]);
            EXPECT_EQ(again.width, first[i].width);
            EXPECT_EQ(again.fits, first[i].fits);
            EXPECT_EQ(again.coverageWidth, first[i].coverageWidth);
            EXPECT_EQ(again.coverage, first[i].coverage);
        }
    // A fresh font, asked in another order, agrees too.
    Font::clearCache();
    font = Font::open(std::string(LIANZI_RESOURCES_DIR) + "/fonts/hkww.ttf", 48);
    ASSERT_NE(font, nullptr);
    for (size_t i = texts.size(); i-- > 0;) {
        SCOPED_TRACE(testing::PrintToString(texts[i]));
        const Answers fresh = ask(texts[i]);
        EXPECT_EQ(fresh.width, first[i].width);
        EXPECT_EQ(fresh.fits, first[i].fits);
        EXPECT_EQ(fresh.coverage, first[i].coverage);
    }
}

}  // namespace
