// `lianzi --headless --check-traces FILE [--strict-direction]` as a benchmark runs it: a stroke
// traced the right way is accepted either way, the same stroke backwards only without the flag.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/ProgramRun.h"

using lianzi::test::ProgramRun;
using lianzi::test::runProgram;

namespace {

using CheckTracesTest = lianzi::test::ProgramTest;

// 十's first stroke, the horizontal, from its start to its end (data units), and the same backwards.
std::string traceDocument() {
    std::string right = "[", back = "[";
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        const int j = steps - i;
        right += (i ? "," : "") + ("[" + std::to_string(104 + 394 * i / steps) + "," +
                                   std::to_string(360 - 22 * i / steps) + "]");
        back += (i ? "," : "") + ("[" + std::to_string(104 + 394 * j / steps) + "," +
                                  std::to_string(360 - 22 * j / steps) + "]");
    }
    return R"({"traces":[{"id":"right","key":"shi2_cn","stroke":0,"points":)" + right + "]}," +
           R"({"id":"back","key":"shi2_cn","stroke":0,"points":)" + back + "]}]}";
}

TEST_F(CheckTracesTest, StrictDirectionRejectsTheStrokeBackwardsAndKeepsTheRightOne) {
    const std::string file = root + "/traces.json";
    std::ofstream(file) << traceDocument();
    const struct {
        bool strict;
        const char* back;
    } cases[] = {{false, "back accepted"}, {true, "back rejected"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strict);
        std::vector<std::string> args = {"--headless", "--data-dir",     data, "--cache-dir",
                                         cache,        "--check-traces", file};
        if (c.strict) args.push_back("--strict-direction");
        const ProgramRun run = runProgram(args, root + "/output.txt");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("right accepted\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(std::string(c.back) + "\n"), std::string::npos) << run.output;
    }
}

}  // namespace
