// Log lines from outside data stay bounded: the excerpt helper and the cut of any line too long.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

using namespace engine;

// Checks how over-long text is shortened, both by clippedForLog called directly on a table of
// texts and by log, whose finished lines are caught in a sink the test installs. In both, the
// front of the text is kept and its full byte count appended, so a reader can tell how much was
// dropped.
TEST(ClippedForLog, KeepsShortTextAndCutsLongTextOnACharacterBoundaryWithItsLength) {
    const std::string han = "练";  // three bytes
    const struct {
        const char* name;
        std::string text;
        size_t limit;
        std::string expected;
    } cases[] = {
        {"empty", "", 8, ""},
        {"exactly the limit", "abcdefgh", 8, "abcdefgh"},
        {"one byte over", "abcdefghi", 8, "abcdefgh... (9 bytes)"},
        {"cut inside a character goes back to its start", "abcdef" + han + han, 8, "abcdef... (12 bytes)"},
        {"cut after a whole character", "abcde" + han + "x", 8, "abcde" + han + "... (9 bytes)"},
        {"only continuation bytes before the limit", std::string(20, '\x80'), 8, "... (20 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clippedForLog(c.text, c.limit), c.expected);
    }
    EXPECT_EQ(clippedForLog(nullptr, 5), "");
    EXPECT_EQ(clippedForLog(std::string(3 << 20, '9')).size(),
              kLogExcerptBytes + std::string("... (3145728 bytes)").size());
}

TEST(Log, ALineLongerThanTheLongestIsCutAndSaysHowLongItWas) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    const std::string document(2400 * 1024, 'x');
    log("data:%s", document.c_str());
    log("short %d", 7);
    // The sink holds a reference to the local vector, so it is removed before the first ASSERT,
    // which may leave the function early.
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LE(lines[0].size(), kLongestLogLine + 32);
    EXPECT_EQ(lines[0].rfind("data:xxx", 0), 0u);
    // The count is that of the formatted line: 5 bytes of "data:" plus 2400 * 1024 = 2457600.
    EXPECT_NE(lines[0].find("(2457605 bytes)"), std::string::npos) << lines[0].substr(kLongestLogLine - 8);
    EXPECT_EQ(lines[1], "short 7");
}
