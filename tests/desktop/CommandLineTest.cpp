// The desktop program's flags that judge recorded strokes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/CommandLine.h"

using lianzi::desktop::Options;
using lianzi::desktop::parseCommandLine;

// Runs argument lists through parseCommandLine to check that --strict-direction is accepted before
// or after --check-traces, and refused without it.
TEST(CommandLine, StrictDirectionGoesWithCheckTracesOnly) {
    const struct {
        std::vector<std::string> args;
        bool strict;
        // Expects a non-empty Options::error; in the last row strict is true as well, so a refused
        // flag is still recorded.
        bool error;
    } cases[] = {
        {{"--headless", "--check-traces", "t.json", "--strict-direction"}, true, false},
        {{"--strict-direction", "--headless", "--check-traces", "t.json"}, true, false},
        {{"--headless", "--check-traces", "t.json"}, false, false},
        {{"--headless", "--strict-direction"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Options o = parseCommandLine(c.args);
        EXPECT_EQ(o.strictDirection, c.strict);
        // Streams the parser's message, so an unexpected refusal shows its reason.
        EXPECT_EQ(!o.error.empty(), c.error) << o.error;
    }
}
