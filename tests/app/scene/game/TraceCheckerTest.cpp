/*
 * Sends touch traces through TraceChecker by three routes: JSON text through parseTraces,
 * ready-made Trace values through judge, and a file path through run. The strokes judged in memory
 * are built from the markers of the real course, so parserGuanka has to fill g_arrayWords before
 * markerPath is given a word from it. That array is global, which is why the fixture clears the
 * course both before and after a test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/game/GuankaParser.h"
#include "Classes/scene/game/TraceChecker.h"
#include "engine/platform/FileUtils.h"
#include "tests/app/scene/game/GameTestSupport.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/MarkerPath.h"

using namespace engine;
using lianzi::test::HeadlessTest;

TEST(TraceCheckerParse, ReadsTracesAndKeepsMalformedEntries) {
    std::vector<TraceChecker::Trace> traces;
    std::string error;
    ASSERT_TRUE(TraceChecker::parseTraces(
        R"({"traces":[{"id":"a","key":"shi2_cn","stroke":1,"points":[[1,2],[3.5,4]]},)"
        R"({"id":7,"key":"x","stroke":"one","points":[[1],"p",[5,6]]}, 3]})",
        traces, error))
        << error;
    // The bare 3 is not an object but still takes a slot, so verdicts can be matched to entries by
    // position.
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[0].id, "a");
    EXPECT_EQ(traces[0].key, "shi2_cn");
    EXPECT_EQ(traces[0].stroke, 1);
    EXPECT_EQ(traces[0].points, (std::vector<Point>{{1, 2}, {3.5f, 4}}));
    EXPECT_EQ(traces[1].id, "7");
    // A stroke that is not a number reads as -1, which cannot be mistaken for stroke 0.
    EXPECT_EQ(traces[1].stroke, -1);
    // Inside points, a bad item is dropped: [1] lacks a y and "p" is no pair, so just [5,6]
    // remains.
    EXPECT_EQ(traces[1].points, (std::vector<Point>{{5, 6}}));
    EXPECT_TRUE(traces[2].id.empty());

    std::vector<TraceChecker::Trace> tries;
    ASSERT_TRUE(TraceChecker::parseTraces(
        R"({"traces":[{"id":"b","key":"k","stroke":0,"attempts":[[[1,2],[3,4]],[],"x",[[5,6]]]}]})", tries,
        error));
    ASSERT_EQ(tries.size(), 1u);
    EXPECT_TRUE(tries[0].points.empty());
    // Attempts differ from points here: "x" becomes an empty attempt, like [], instead of
    // vanishing, so the later [[5,6]] keeps its place as the fourth try.
    EXPECT_EQ(tries[0].attempts, (std::vector<std::vector<Point>>{{{1, 2}, {3, 4}}, {}, {}, {{5, 6}}}));

    // No text, cut-off JSON, a top level that is no object, and a traces value that is no array
    // all fail the whole parse.
    const char* bad[] = {"", "{", "[]", R"({"traces":{}})"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::vector<TraceChecker::Trace> none;
        EXPECT_FALSE(TraceChecker::parseTraces(text, none, error));
    }
}

namespace {

class TraceCheckerTest : public HeadlessTest {
protected:
    // The height equals the 768 handed to markerPath in the tests below; change them together.
    Size windowSize() const override { return Size(1024, 768); }
    void SetUp() override {
        HeadlessTest::SetUp();
        gametest::installRecordingAudio();
        gametest::clearCourse();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        gametest::clearCourse();
    }
    GuankaParser parser;
};

// A stroke traced along its tested markers, each gap cut in eight.
std::vector<Point> markerPath(PicInfo* word, int stroke, float windowHeight) {
    // The count ignores the gap's ends, so points lie farther apart on a longer gap.
    return lianzi::test::joinCentres(lianzi::test::markerCentres(word, size_t(stroke), windowHeight),
                                     [](Point, Point) { return 8; });
}

}  // namespace

TEST_F(TraceCheckerTest, JudgesEachTraceOnTheRealCourse) {
    ASSERT_GT(parser.parserGuanka(), 0);
    // The key must be in the course: a negative level would be cast to a huge index.
    PicInfo* shi = g_arrayWords->at<PicInfo>(static_cast<size_t>(parser.getLevelOfKeyZi("shi2_cn")));
    std::vector<TraceChecker::Trace> traces = {
        {"right0", "shi2_cn", 0, markerPath(shi, 0, 768)},
        {"right1", "shi2_cn", 1, markerPath(shi, 1, 768)},
        {"wrongstroke", "shi2_cn", 0, markerPath(shi, 1, 768)},
        {"tap", "shi2_cn", 0, {markerPath(shi, 0, 768).front()}},
        {"nokey", "no_such_cn", 0, markerPath(shi, 0, 768)},
        {"nostroke", "shi2_cn", 9, markerPath(shi, 0, 768)},
        {"nopoints", "shi2_cn", 0, {}},
    };
    // Each trace starts afresh: the rejected ones in between change nothing for the others.
    traces.push_back(traces[0]);
    traces.back().id = "again";
    // Verdicts come back in input order, and the repeated first trace passes again after five
    // rejections.
    const std::vector<bool> want = {true, true, false, false, false, false, false, true};
    EXPECT_EQ(TraceChecker::judge(traces, parser), want);
}

TEST_F(TraceCheckerTest, PrintsOneLinePerTrace) {
    const std::string file = headless().tempDir() + "/traces.json";
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
        R"({"traces":[{"id":"t1","key":"shi2_cn","stroke":0,"points":[[103,274]]},{"id":"t2","key":"?"}]})",
        file));
    std::ostringstream out;
    // The result tells whether the file could be processed, not how the traces fared: two
    // rejections still give 0.
    EXPECT_EQ(TraceChecker::run(file, parser, out), 0);
    EXPECT_EQ(out.str(), "t1 rejected\nt2 rejected\n");
    std::ostringstream none;
    // A file that cannot be read gives 1 and leaves the output stream empty.
    EXPECT_EQ(TraceChecker::run(headless().tempDir() + "/missing.json", parser, none), 1);
    EXPECT_EQ(none.str(), "");
}

TEST_F(TraceCheckerTest, AttemptsInSequenceAreJudgedAsAChildRetrying) {
    ASSERT_GT(parser.parserGuanka(), 0);
    PicInfo* shi = g_arrayWords->at<PicInfo>(static_cast<size_t>(parser.getLevelOfKeyZi("shi2_cn")));
    const std::vector<Point> right = markerPath(shi, 0, 768), other = markerPath(shi, 1, 768);
    ASSERT_GT(right.size(), 4u);
    const size_t half = right.size() / 2;
    // The halves share the point at index half: 17 points give half = 8, so the first holds points
    // 0 to 8 and the second 8 to 16.
    const std::vector<Point> firstHalf(right.begin(), right.begin() + static_cast<long>(half) + 1);
    const std::vector<Point> secondHalf(right.begin() + static_cast<long>(half), right.end());
    const std::vector<Point> tapOnEnd = {right.back()};
    auto tries = [](const char* id, std::vector<std::vector<Point>> attempts) {
        // points stays empty, so the attempts alone carry the touches.
        TraceChecker::Trace t{id, "shi2_cn", 0, {}, std::move(attempts)};
        return t;
    };
    const std::vector<TraceChecker::Trace> traces = {
        tries("half, then the rest", {firstHalf, secondHalf}),
        tries("half, then a tap on the end", {firstHalf, tapOnEnd}),
        tries("another stroke, then the right one", {other, right}),
        tries("right, then another stroke", {right, other}),
        tries("half alone", {firstHalf}),
        tries("no points at all", {{}, {}}),
    };
    // One accepted attempt is enough, whatever comes before or after it: the fourth trace passes
    // although its last attempt is wrong.
    EXPECT_EQ(TraceChecker::judge(traces, parser),
              (std::vector<bool>{true, false, true, true, false, false}));
}
