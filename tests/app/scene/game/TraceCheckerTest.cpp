/*
 * Checks stroke traces from JSON text to printed verdict. The parsing tests feed strings to
 * parseTraces() or a stream to the Reader and compare the traces that come out, malformed ones
 * included. The fixture tests load the course through parserGuanka(), take marker positions of
 * real strokes from gameState().arrayWords and turn them into paths that judge() should accept or
 * reject. Where run() is tested, a file is written to the temporary directory and the output is
 * compared as text. Words are looked up by level, so the course must be loaded before a path can
 * be built.
 */
#include <gtest/gtest.h>

#include <iterator>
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

// A malformed entry keeps its place in the list, so positions still match the file. In the second
// entry the number 7 becomes the id "7", the stroke "one" becomes -1, and of its three points just
// [5,6] has two coordinates and stays. The bare 3 yields a trace with an empty id.
TEST(TraceCheckerParse, ReadsTracesAndKeepsMalformedEntries) {
    std::vector<TraceChecker::Trace> traces;
    std::string error;
    ASSERT_TRUE(TraceChecker::parseTraces(
        R"({"traces":[{"id":"a","key":"shi2_cn","stroke":1,"points":[[1,2],[3.5,4]]},)"
        R"({"id":7,"key":"x","stroke":"one","points":[[1],"p",[5,6]]}, 3]})",
        traces, error))
        << error;
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[0].id, "a");
    EXPECT_EQ(traces[0].key, "shi2_cn");
    EXPECT_EQ(traces[0].stroke, 1);
    EXPECT_EQ(traces[0].points, (std::vector<Point>{{1, 2}, {3.5f, 4}}));
    EXPECT_EQ(traces[1].id, "7");
    EXPECT_EQ(traces[1].stroke, -1);
    EXPECT_EQ(traces[1].points, (std::vector<Point>{{5, 6}}));
    EXPECT_TRUE(traces[2].id.empty());

    std::vector<TraceChecker::Trace> tries;
    ASSERT_TRUE(TraceChecker::parseTraces(
        R"({"traces":[{"id":"b","key":"k","stroke":0,"attempts":[[[1,2],[3,4]],[],"x",[[5,6]]]}]})", tries,
        error));
    ASSERT_EQ(tries.size(), 1u);
    EXPECT_TRUE(tries[0].points.empty());
    // An empty attempt and one that is no array both become empty lists instead of vanishing, so
    // four attempts in the file stay four.
    EXPECT_EQ(tries[0].attempts, (std::vector<std::vector<Point>>{{{1, 2}, {3, 4}}, {}, {}, {{5, 6}}}));

    // Failure needs a fault in the document itself: no text, a cut object, a root that is an
    // array, or "traces" that is no array.
    const char* bad[] = {"", "{", "[]", R"({"traces":{}})"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::vector<TraceChecker::Trace> none;
        EXPECT_FALSE(TraceChecker::parseTraces(text, none, error));
    }
}

// The file is read a trace at a time; what it reads is what reading the whole document as one tree
// gives (the same JSON reader judges every piece), around the pieces too.
TEST(TraceCheckerParse, ReadingATraceAtATimeGivesWhatTheWholeDocumentHolds) {
    const struct {
        const char* text;
        std::vector<std::string> ids;
    } cases[] = {
        {R"({"traces":[{"id":"a"},{"id":"b"}]})", {"a", "b"}},
        // Members before and after, with brackets and quotes inside their strings.
        {R"({"note":"[{\"x]","more":{"a":[1,{"b":"}"}]},"traces":[{"id":"a\"]"}],"after":[[]]})", {"a\"]"}},
        // Comments, white space everywhere, a trailing comma, anything after the document.
        {"/* head */ {\n \"traces\" // the list\n : [ {\"id\":\"a\" /* } */}, ],\n} trailing", {"a"}},
        // A key given twice counts the last time, also when the first was an array.
        {R"({"traces":[{"id":"gone"}],"traces":[{"id":"kept"}]})", {"kept"}},
        {R"({"traces":7,"traces":[{"id":"a"}]})", {"a"}},
        {R"({"traces":[]})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<TraceChecker::Trace> traces;
        std::string error;
        ASSERT_TRUE(TraceChecker::parseTraces(c.text, traces, error)) << error;
        // Comparing the ids alone is enough here: they show which entries were found, in what
        // order and from which of two "traces" arrays.
        std::vector<std::string> ids;
        for (const TraceChecker::Trace& t : traces) ids.push_back(t.id);
        EXPECT_EQ(ids, c.ids);
    }

    const char* bad[] = {
        R"({"traces":[{"id":"a"}{"id":"b"}]})",  // no comma between entries
        R"({"traces":[{"id":"a"},{"id":}]})",    // an entry that is no JSON
        R"({"traces":[{"id":"a","points":[[1 2]]}]})",
        R"({"traces":[{"id":"a"},{"id":"b)",       // cut inside a string
        R"({"traces":[{"id":"a"}])",               // cut after the array
        R"({"traces":[{"id":"a"}]} /* unended)",   // fine: after the document
        R"({"traces":7,"other":[{"id":"a"}]})",    // the last "traces" is no array
        R"({"traces":[{"id":"a"}],"traces":{}})",  // nor here
        R"({/* unended "traces":[]})",
        R"({"traces" [{"id":"a"}]})",
        R"(["traces"])",
    };
    // Matches the texts above by position. The sixth is the one that parses, as its unended
    // comment starts after the closing brace.
    const bool want[] = {false, false, false, false, false, true, false, false, false, false, false};
    for (size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(bad[i]);
        std::vector<TraceChecker::Trace> none;
        std::string error;
        EXPECT_EQ(TraceChecker::parseTraces(bad[i], none, error), want[i]) << error;
        // A failed parse must hand back nothing, even when good entries came before the fault, as
        // entry "a" does in the second text.
        if (!want[i]) EXPECT_TRUE(none.empty());
    }
}

// Entries cross the reading chunks (64 KB) anywhere, inside strings and numbers too.
TEST(TraceCheckerParse, ALongFileIsReadWholeAcrossItsChunks) {
    std::string text = "{\"traces\":[";
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        if (i) text += ",\n";
        // The id holds escaped quotes, so a chunk may end between a backslash and its quote.
        text += "{\"id\":\"t" + std::to_string(i) +
                " \\\"q\\\"\",\"key\":\"k\",\"stroke\":" + std::to_string(i % 7) + ",\"points\":[";
        // Writes i % 9 + 1 points as a flat list of numbers. For i = 10 that is 0,10,1,10, meaning
        // the points (0,10) and (1,10).
        for (int p = 0; p <= i % 9; ++p) text += (p ? "," : "") + std::to_string(p) + "," + std::to_string(i);
        text += "]}";
    }
    text += "]}";
    // Makes sure the text spans more than three chunks, 196608 bytes. The rewriting below just
    // adds brackets, so the final text is longer still.
    ASSERT_GT(text.size(), 3 * 64 * 1024u);
    // Points as pairs: rewrite "p,i" into "[p,i]".
    std::string paired;
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find("\"points\":[", at);
        if (open == std::string::npos) {
            paired += text.substr(at);
            break;
        }
        // The searched text is 10 characters long, so from is the first character after the
        // opening bracket. The flat list holds no brackets, so the next closing one ends it.
        const size_t from = open + 10, close = text.find(']', from);
        paired += text.substr(at, from - at);
        std::istringstream numbers(text.substr(from, close - from));
        std::string a, b;
        bool first = true;
        // Takes two numbers a round: 0,10,1,10 becomes [0,10],[1,10].
        while (std::getline(numbers, a, ',') && std::getline(numbers, b, ',')) {
            paired += std::string(first ? "" : ",") + "[" + a + "," + b + "]";
            first = false;
        }
        // Goes on from the closing bracket itself, which is then copied with the next piece.
        at = close;
    }
    std::istringstream in(paired);
    TraceChecker::Reader reader(in);
    TraceChecker::Trace trace;
    int n = 0;
    while (reader.next(trace)) {
        SCOPED_TRACE(n);
        ASSERT_EQ(trace.id, "t" + std::to_string(n) + " \"q\"");
        ASSERT_EQ(trace.stroke, n % 7);
        ASSERT_EQ(trace.points.size(), size_t(n % 9 + 1));
        // The last point shows that the numbers survived the chunk borders: trace 10 has two
        // points and ends at (1,10).
        EXPECT_EQ(trace.points.back(), Point(float(n % 9), float(n)));
        ++n;
    }
    // next() returns false at a fault as well as at the end, so ok() and the count are both needed
    // to know that the file was read whole.
    EXPECT_TRUE(reader.ok()) << reader.error();
    EXPECT_EQ(n, count);
}

namespace {

class TraceCheckerTest : public HeadlessTest {
protected:
    // The height must agree with the 768 that the tests pass to markerPath(), or the paths would
    // be laid out for another window.
    Size windowSize() const override { return Size(1024, 768); }
    void SetUp() override {
        HeadlessTest::SetUp();
        gametest::installRecordingAudio();
        // The course is reached through the global gameState(), so it is cleared before and after
        // a test to keep words from leaking into the next one.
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
    // The callback gives 8 for whichever two neighbouring centres it gets, so long and short gaps
    // are cut into the same number of pieces.
    return lianzi::test::joinCentres(lianzi::test::markerCentres(word, size_t(stroke), windowHeight),
                                     [](Point, Point) { return 8; });
}

}  // namespace

TEST_F(TraceCheckerTest, JudgesEachTraceOnTheRealCourse) {
    // Fills gameState().arrayWords. Without it the lookup of the word below would have nothing to
    // find.
    ASSERT_GT(parser.parserGuanka(), 0);
    PicInfo* shi =
        gameState().arrayWords->at<PicInfo>(static_cast<size_t>(parser.getLevelOfKeyZi("shi2_cn")));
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
    // In the order of the traces: both right strokes and the repeated first one pass. The path of
    // stroke 1 given as stroke 0, the single point, the unknown key, stroke 9 and the empty path
    // fail.
    const std::vector<bool> want = {true, true, false, false, false, false, false, true};
    EXPECT_EQ(TraceChecker::judge(traces, parser), want);
}

TEST_F(TraceCheckerTest, PrintsOneLinePerTrace) {
    const std::string file = headless().tempDir() + "/traces.json";
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
        R"({"traces":[{"id":"t1","key":"shi2_cn","stroke":0,"points":[[103,274]]},{"id":"t2","key":"?"}]})",
        file));
    std::ostringstream out;
    // The result tells whether the file could be read, not how the traces were judged: two
    // rejections still give 0, and a missing file gives 1.
    EXPECT_EQ(TraceChecker::run(file, parser, out), 0);
    // The second trace has no stroke and no points, yet it gets its line like the first.
    EXPECT_EQ(out.str(), "t1 rejected\nt2 rejected\n");
    std::ostringstream none;
    EXPECT_EQ(TraceChecker::run(headless().tempDir() + "/missing.json", parser, none), 1);
    EXPECT_EQ(none.str(), "");
    // A file that breaks after its first traces gives no lines at all, as one that does not read.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
        R"({"traces":[{"id":"t1","key":"shi2_cn","stroke":0,"points":[[103,274]]},{"id":"t2","key":"?"},)",
        file));
    std::ostringstream cut;
    EXPECT_EQ(TraceChecker::run(file, parser, cut), 1);
    EXPECT_EQ(cut.str(), "");
}

// A file of many traces, read ahead on workers, is printed in its own order, each line with the
// verdict the trace gets judged on its own; malformed traces in the middle keep their lines.
TEST_F(TraceCheckerTest, ALongFilePrintsItsLinesInTheFilesOrder) {
    ASSERT_GT(parser.parserGuanka(), 0);
    PicInfo* shi =
        gameState().arrayWords->at<PicInfo>(static_cast<size_t>(parser.getLevelOfKeyZi("shi2_cn")));
    // Writes a path as JSON. The text starts as a lone bracket, so a length above 1 means a point
    // is already there and a comma is due. std::to_string() keeps six decimals, so the path in the
    // file may differ slightly from the one in memory.
    auto points = [](const std::vector<Point>& path) {
        std::string text = "[";
        for (const Point& p : path)
            text += (text.size() > 1 ? ",[" : "[") + std::to_string(p.x) + "," + std::to_string(p.y) + "]";
        return text + "]";
    };
    const std::string right0 = points(markerPath(shi, 0, 768)), right1 = points(markerPath(shi, 1, 768));
    std::string text = "{\"traces\":[";
    for (int i = 0; i < 600; ++i) {
        if (i) text += ",\n";
        const std::string id = "\"id\":\"t" + std::to_string(i) + "\"";
        // Six kinds of entry take turns, 100 of each: right path, wrong path, right path of stroke
        // 1, unknown key, malformed or without points, and a single point.
        switch (i % 6) {
            case 0:
                text += "{" + id + ",\"key\":\"shi2_cn\",\"stroke\":0,\"points\":" + right0 + "}";
                break;
            case 1:
                text += "{" + id + ",\"key\":\"shi2_cn\",\"stroke\":0,\"points\":" + right1 + "}";
                break;
            case 2:
                text += "{" + id + ",\"key\":\"shi2_cn\",\"stroke\":1,\"points\":" + right1 + "}";
                break;
            case 3:
                text += "{" + id + ",\"key\":\"no_such_cn\",\"stroke\":0,\"points\":" + right0 + "}";
                break;
            case 4:
                // The remainder i % 12 is 4 or 10 here, so half of these 100 entries are a bare 3
                // and half are objects without points.
                text += i % 12 == 4 ? "3" : "{" + id + ",\"key\":\"shi2_cn\",\"stroke\":0}";
                break;
            default:
                text += "{" + id + ",\"key\":\"shi2_cn\",\"stroke\":0,\"points\":[[103,274]]}";
                break;
        }
    }
    text += "]}";
    std::vector<TraceChecker::Trace> traces;
    std::string error;
    // The expected verdicts come from the parsed text, not from the paths in memory, so judge()
    // and run() see the same rounded coordinates.
    ASSERT_TRUE(TraceChecker::parseTraces(text, traces, error)) << error;
    ASSERT_EQ(traces.size(), 600u);
    const std::vector<bool> verdicts = TraceChecker::judge(traces, parser);
    std::string want;
    size_t accepted = 0;
    for (size_t i = 0; i < traces.size(); ++i) {
        // A bare 3 has an empty id, so its line starts with the space before the verdict.
        want += traces[i].id + (verdicts[i] ? " accepted\n" : " rejected\n");
        accepted += verdicts[i];
    }
    // Cases 0 and 2 give 100 each. Without this check, two outputs that wrongly reject everything
    // would still agree.
    ASSERT_EQ(accepted, 200u);  // the right strokes, and only they

    const std::string file = headless().tempDir() + "/long.json";
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(text, file));
    std::ostringstream out;
    EXPECT_EQ(TraceChecker::run(file, parser, out), 0);
    EXPECT_EQ(out.str(), want);
}

TEST_F(TraceCheckerTest, AttemptsInSequenceAreJudgedAsAChildRetrying) {
    ASSERT_GT(parser.parserGuanka(), 0);
    PicInfo* shi =
        gameState().arrayWords->at<PicInfo>(static_cast<size_t>(parser.getLevelOfKeyZi("shi2_cn")));
    const std::vector<Point> right = markerPath(shi, 0, 768), other = markerPath(shi, 1, 768);
    // At least five points give a half of 2 or more, so neither part shrinks to a tap.
    ASSERT_GT(right.size(), 4u);
    const size_t half = right.size() / 2;
    // Both parts contain the point at half, so no gap opens between them. With 9 points, half is
    // 4: the first part covers points 0 to 4 and the second 4 to 8.
    const std::vector<Point> firstHalf(right.begin(), right.begin() + static_cast<long>(half) + 1);
    const std::vector<Point> secondHalf(right.begin() + static_cast<long>(half), right.end());
    const std::vector<Point> tapOnEnd = {right.back()};
    auto tries = [](const char* id, std::vector<std::vector<Point>> attempts) {
        // The points stay empty and the path goes into attempts, so the trace is judged as several
        // touches in a row.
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
    // Progress carries over: the first half fails alone but passes once the rest follows. A tap on
    // the end does not replace the missing part, a wrong stroke does not spoil the right one after
    // it, and a wrong one after acceptance does not take it back.
    EXPECT_EQ(TraceChecker::judge(traces, parser),
              (std::vector<bool>{true, false, true, true, false, false}));
}

TEST_F(TraceCheckerTest, StrictDirectionRejectsBackwardStrokesAndStillTakesRightOnesAndHalves) {
    ASSERT_GT(parser.parserGuanka(), 0);
    struct Case {
        const char* name;
        bool loose, strict;  // accepted with the direction setting off, on
    };
    // Entry i names and judges attempts[i] below, so the two lists must keep the same order.
    const Case cases[] = {
        {"right", true, true},
        {"reversed", true, false},
        {"half, then the rest", true, true},
        {"reversed in two halves", true, false},
        {"reversed, then right", true, true},
        {"half reversed, then right from the start", true, true},
        {"reversed in two halves, then right in two halves", true, true},
    };
    for (const char* key : {"shi2_cn", "ri4_cn"}) {
        PicInfo* word = gameState().arrayWords->at<PicInfo>(static_cast<size_t>(parser.getLevelOfKeyZi(key)));
        ASSERT_NE(word, nullptr) << key;
        for (int stroke = 0; stroke < int(word->getStrokes()->guides.size()); ++stroke) {
            const std::vector<Point> right = markerPath(word, stroke, 768);
            // Paths under four points are too short to be split into two meaningful halves.
            if (right.size() < 4) continue;
            std::vector<Point> reversed(right.rbegin(), right.rend());
            const size_t half = right.size() / 2;
            const std::vector<Point> first(right.begin(), right.begin() + long(half) + 1);
            const std::vector<Point> rest(right.begin() + long(half), right.end());
            // Played one after the other, restBack and firstBack run the whole stroke backwards.
            // With 9 points they go from 8 to 4, then from 4 to 0.
            const std::vector<Point> restBack(rest.rbegin(), rest.rend());
            const std::vector<Point> firstBack(first.rbegin(), first.rend());
            const std::vector<std::vector<std::vector<Point>>> attempts = {
                {right},           {reversed},        {first, rest}, {restBack, firstBack},
                {reversed, right}, {restBack, right},
            };
            std::vector<TraceChecker::Trace> traces;
            for (size_t i = 0; i < attempts.size(); ++i)
                traces.push_back({cases[i].name, key, stroke, {}, attempts[i]});
            // The two calls differ in the last argument alone, the direction setting, so a
            // difference in verdict comes from that setting.
            const std::vector<bool> loose = TraceChecker::judge(traces, parser, -1, true, false);
            const std::vector<bool> strict = TraceChecker::judge(traces, parser, -1, true, true);
            for (size_t i = 0; i < traces.size(); ++i) {
                SCOPED_TRACE(std::string(key) + " stroke " + std::to_string(stroke) + ": " + cases[i].name);
                EXPECT_EQ(loose[i], cases[i].loose);
                // With the setting on, a backward stroke fails whole or in halves, but a right
                // stroke after it still passes.
                EXPECT_EQ(strict[i], cases[i].strict);
            }
        }
    }
}
