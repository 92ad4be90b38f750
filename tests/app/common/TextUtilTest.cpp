/*
 * Calls the text helpers with fixed input and compares exact bytes or numbers. Width is counted,
 * not measured: a character takes one font size whatever it is, so a line holds int(maxWidth /
 * fontSize) characters, and at least one. A byte outside a whole UTF-8 sequence counts as one
 * character, a rule the cutting, line-breaking, display and length tests share. The height tests
 * swap in a fake measurer and the locale test changes the environment, so both clear up that
 * shared state before they end.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Classes/common/TextUtil.h"

namespace {

constexpr const char* kFont = "fonts/hkww.ttf";

// One row of the cutting and line-breaking tables; name goes to SCOPED_TRACE, so a failure tells
// which row it came from.
struct CutCase {
    const char* name;
    std::string text;
    float maxWidth;
    int fontSize;
    std::string expected;
};

TEST(TextUtil, GetStringOfLengthCutsOnCharacterBoundaries) {
    const std::string ten = "一二三四五六七八九十";
    // At size 30 a width of 100 gives int(3.3) = 3 characters, while 20 and -50 give less than one
    // and are raised to one. Size 0 returns the whole text, as there is nothing to divide by. In
    // the overlong row the literal is split before "a", because a hex escape would otherwise take
    // that letter as one more digit.
    const CutCase cases[] = {
        {"three fit", ten, 100, 30, "一二三"},
        {"at least one", ten, 20, 30, "一"},
        {"whole text", ten, 1000, 30, ten},
        {"exactly ten", ten, 300, 30, ten},
        {"ascii", "abcdef", 90, 30, "abc"},
        {"mixed widths", "a学😀b", 90, 30, "a学😀"},
        {"empty", "", 100, 30, ""},
        {"no font size", ten, 100, 0, ten},
        {"negative width", ten, -50, 30, "一"},
        // Broken UTF-8: each stray byte is one character; nothing is read past the end.
        {"truncated at end", "学\xE5\xAD", 60, 30, "学\xE5"},
        {"stray continuation", "\x80\x80学", 60, 30, "\x80\x80"},
        {"bad lead byte", "\xFF学", 30, 30, "\xFF"},
        {"overlong slash",
         "\xC0\xAF"
         "a",
         60, 30, "\xC0\xAF"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getStringOfLength(c.text, kFont, c.maxWidth, c.fontSize), c.expected);
    }
}

TEST(TextUtil, MultiLineStringBreaksIntoFullLines) {
    // A line feed goes between lines and none is added after the last: six characters at three a
    // line get one, seven get two. In the broken row 60 / 30 = 2, so the four characters 学, E5, AD
    // and FF make two lines of two.
    const CutCase cases[] = {
        {"seven characters", "一二三四五六七", 100, 30, "一二三\n四五六\n七"},
        {"six characters", "一二三四五六", 100, 30, "一二三\n四五六"},
        {"fits on one line", "一二三", 100, 30, "一二三"},
        // Equal lines are all kept: six equal characters are two lines, not one.
        {"six equal characters", "好好好好好好", 100, 30, "好好好\n好好好"},
        {"repeated line in the middle", "ababab", 60, 30, "ab\nab\nab"},
        {"one per line", "一二", 10, 30, "一\n二"},
        {"emoji count as one", "😀😀😀", 60, 30, "😀😀\n😀"},
        {"empty", "", 100, 30, ""},
        {"no font size", "一二三四", 10, 0, "一二三四"},
        {"broken utf-8", "学\xE5\xAD\xFF", 60, 30, "学\xE5\n\xAD\xFF"},
        {"only stray bytes", "\x80\x81\x82", 30, 30, "\x80\n\x81\n\x82"},
        // A line feed in the text ends its line; the next line starts full.
        {"line feed starts a full line", "一二三四:\n五六七八九", 100, 30, "一二三\n四:\n五六七\n八九"},
        {"line feed at the end", "一二\n", 100, 30, "一二\n"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(multiLineString(c.text, c.maxWidth, kFont, c.fontSize), c.expected);
    }
}

TEST(TextUtil, TextForDisplayIsCutToItsFirstThousandCharacters) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The limit counts characters, not bytes: 600 times "a字" is 1200 characters, of which the
    // first 1000 are 500 pairs.
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"short", "日月", "日月"},
        {"exactly the limit", repeat("字", 1000), repeat("字", 1000)},
        {"120,000 characters", repeat("字", 120000), repeat("字", 1000)},
        {"mixed widths", repeat("a字", 600), repeat("a字", 500)},
        // A stray byte counts as one character and a sequence is never split.
        {"broken UTF-8", "\xff" + repeat("字", 1000), "\xff" + repeat("字", 999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cutForDisplay(c.text), c.shown);
    }
}

TEST(TextUtil, WidthIsFontSizeTimesCharacters) {
    // Three characters of 40 make 120. The next line names a font path of no importance, since the
    // font does not enter into the width.
    EXPECT_EQ(getWidthOfFont("学汉字", kFont, 40), 120);
    EXPECT_EQ(getLengthOfString("学汉字", "any/other.ttf", 40), 120);
    EXPECT_EQ(getLengthOfString("ab😀", kFont, 10), 30);
    EXPECT_EQ(getLengthOfString("", kFont, 10), 0);
    EXPECT_EQ(getLengthOfString("\xE5\xAD", kFont, 10), 20);  // two stray bytes
}

TEST(TextUtil, Utf8LengthNeverRunsPastTheEnd) {
    // Every prefix of a text with multi-byte characters, so each cut lands inside a sequence.
    const std::string text = "a学😀ü";
    for (size_t n = 0; n <= text.size(); ++n) {
        const std::string prefix = text.substr(0, n);
        // The text has ten bytes, so there are eleven prefixes. With n = 2 the prefix is "a" and
        // the first byte of 学, which gives the starts 0 and 1 and a length of 2.
        const std::vector<size_t> starts = utf8CharStarts(prefix);
        EXPECT_EQ(static_cast<int>(starts.size()), utf8Length(prefix));
        for (size_t s : starts) EXPECT_LT(s, prefix.size());
    }
    EXPECT_EQ(utf8Length(text), 4);
}

class FontHeightCacheTest : public ::testing::Test {
protected:
    // The cache outlives a single test, so it is emptied first; a height left from before would be
    // returned without asking the fake measurer.
    void SetUp() override {
        detail::clearFontHeightCache();
        detail::setFontHeightMeasurer([this](const std::string& font, int size) {
            measured.push_back(font);
            return (font == "fonts/a.ttf" ? 10 : 20) + size;
        });
    }
    void TearDown() override {
        // The lambda holds this, so it must be gone before the fixture is. The cache is emptied
        // after it, or the made-up heights would reach later tests.
        detail::setFontHeightMeasurer(nullptr);
        detail::clearFontHeightCache();
    }
    std::vector<std::string> measured;
};

TEST_F(FontHeightCacheTest, KeyedBySizeAloneTheFirstFontWins) {
    EXPECT_EQ(getHeightOfFont("fonts/a.ttf", 40), 50);
    EXPECT_EQ(getHeightOfFont("fonts/b.ttf", 40), 50);  // b would measure 60
    // A new size is measured again, now with b: 20 + 41 = 61. Font a then gets that 61 from the
    // cache instead of its own 51.
    EXPECT_EQ(getHeightOfFont("fonts/b.ttf", 41), 61);
    EXPECT_EQ(getHeightOfFont("fonts/a.ttf", 41), 61);
    // Four calls, two measurements: the second and fourth were answered by the cache.
    EXPECT_EQ(measured, (std::vector<std::string>{"fonts/a.ttf", "fonts/b.ttf"}));
}

TEST(TextUtil, BlankStringIsEmptyString) {
    EXPECT_TRUE(isBlankString(""));
    EXPECT_FALSE(isBlankString(" "));
}

TEST(TextUtil, ChineseFromTheLocale) {
    const char* saved[3];
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::string> keep;
    for (int i = 0; i < 3; ++i) {
        saved[i] = std::getenv(names[i]);
        // Kept as a copy, because the pointer from getenv may no longer hold once the environment
        // is changed.
        if (saved[i]) keep[names[i]] = saved[i];
        unsetenv(names[i]);
    }
    setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_TRUE(isChinese());
    setenv("LC_ALL", "en_GB.UTF-8", 1);  // LC_ALL comes first
    EXPECT_FALSE(isChinese());
    unsetenv("LC_ALL");
    unsetenv("LANG");
    EXPECT_FALSE(isChinese());
    // Puts back just the variables that were set before. The checks above are EXPECT and not
    // ASSERT, so a failure there still gets to this line.
    for (const auto& [name, value] : keep) setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace
