// The one reader of outside JSON and the documents read through it. jsoncpp throws past its nesting
// limit: a version document of 1,001 '[' aborted the app at every start, and the app-center lists,
// the station file and trace files did the same.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Classes/common/JsonReader.h"
#include "Classes/common/MCHttpRequest.h"
#include "Classes/common/ObjPoint.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/MoreAppParser.h"
#include "Classes/scene/UIViewGuankaPage.h"
#include "Classes/scene/game/TraceChecker.h"
#include "engine/base/Ref.h"
#include "tests/support/OnlineFixture.h"

using namespace engine;
using namespace lianzi::test;

namespace {

// Repeats open, then inner, then repeats close: open "{\"a\":", close "}", depth 2 and inner "1"
// give {"a":{"a":1}}.
std::string nested(const std::string& open, const std::string& close, int depth,
                   const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// What each caller is handed: a deep array, deep objects, deep nesting that never closes.
const std::vector<std::string>& hostileDocuments() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<std::string> documents = {
        std::string(1001, '['),
        nested("[", "]", 1001),
        nested("{\"a\":", "}", 1001, "1"),
        "{\"app\": " + nested("[", "]", 5000) + "}",
    };
    return documents;
}

// Counts end notifications, so a check that never ends (0) and one that ends twice (2) both fail
// the comparison with 1.
struct EndCounter : AppCheckVersionDelegate {
    int ends = 0;
    void appCheckVersionDidEnd(AppCheckVersion*) override { ++ends; }
};

}  // namespace

class JsonReaderTest : public OnlineTest {};

TEST_F(JsonReaderTest, NestingPastTheLimitIsAParseFailureWithTheEmptyDocument) {
    // The two rows around kJsonMaxNesting lie one level below and one above it; the outcome
    // exactly at the limit is not pinned. The last two rows show that unclosed and empty text fail
    // in the same way as deep nesting.
    const struct {
        std::string text;
        bool ok;
    } cases[] = {
        {"{\"url\": \"http://a/b\", \"list\": [[1, 2], {\"x\": null}]}", true},
        {nested("[", "]", kJsonMaxNesting - 1), true},
        {nested("[", "]", kJsonMaxNesting + 1), false},
        {std::string(1001, '['), false},
        {nested("{\"a\":", "}", 1001, "1"), false},
        {"{\"a\": 1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        clearLog();
        JsonValue root;
        // Root first receives a real value, so isNull after a failure proves that the old content
        // was cleared and not merely left unset.
        ASSERT_TRUE(readJson("42", root));
        std::string error;
        EXPECT_EQ(readJson(c.text, root, &error), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(root.isNull());
            EXPECT_FALSE(error.empty());
            // The log is cleared for each row, so this means one line per failed read.
            EXPECT_EQ(logCount("parse jsonstr error"), 1);
        }
    }
}

TEST_F(JsonReaderTest, EveryDocumentOfTheAppReadsHostileNestingAsEmpty) {
    for (const std::string& body : hostileDocuments()) {
        SCOPED_TRACE(body.substr(0, 20));
        // The buffer carries a zero byte after the body, while length leaves it out: 1001 brackets
        // give 1002 bytes and a length of 1001.
        std::vector<char> data(body.begin(), body.end());
        data.push_back('\0');
        const long length = long(body.size());

        EndCounter counter;
        RefPtr<AppCheckVersion> checker(AppCheckVersion::create());
        checker->setDelegate(&counter);
        MCHttpRequest* request = MCHttpRequest::create();
        checker->setHttpRequest(request);
        // The answer is handed over directly, with no transfer started, so the delegate must
        // already be set for the end to be counted.
        checker->mcRequestFinish(request, data.data(), length);
        EXPECT_EQ(counter.ends, 1) << "the check ends as with an empty document";
        // The counter is local to this iteration, so the checker must not keep pointing to it.
        checker->setDelegate(nullptr);

        EXPECT_EQ(MoreAppParser::parseAppList(data.data(), length, true), nullptr);
        EXPECT_EQ(MoreAppParser::parseSortList(data.data(), length), nullptr);

        const std::string file = headless().tempDir() + "/line_point.json";
        // Opening the stream truncates the file, so each document replaces the previous one, and
        // it is closed before readStations opens it.
        std::ofstream(file) << body;
        // Unlike the two list parsers above, which return null, this reader returns an empty
        // array, so count can be called on the result.
        EXPECT_EQ(UIViewGuankaPage::readStations(file)->count(), 0u);

        std::vector<TraceChecker::Trace> traces;
        std::string error;
        EXPECT_FALSE(TraceChecker::parseTraces(body, traces, error));
        EXPECT_TRUE(traces.empty());
    }
    // Running frames lets the release pool drain the objects created in the loop while the fixture
    // is still up.
    headless().frames(2);
}

TEST_F(JsonReaderTest, StationCoordinatesOutsideAnyIntegerAreClampedNotThrownOn) {
    const std::string file = headless().tempDir() + "/line_point.json";
    // The first two points exceed any integer type, once as JSON numbers and once as strings; the
    // third is an ordinary point that mixes both forms.
    std::ofstream(file)
        << "{\"points\": [{\"x\": 1e300, \"y\": -1e300}, {\"x\": \"99999999999999999999\", \"y\": "
           "\"-99999999999999999999\"}, {\"x\": \"12\", \"y\": 34.9}]}";
    Array* points = UIViewGuankaPage::readStations(file);
    ASSERT_EQ(points->count(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        // Only sign and rough size are checked, so the exact clamping limits are left open: x must
        // stay large and positive, y large and negative.
        const Vec2 p = points->at<ObjPoint>(i)->getPoint();
        EXPECT_GE(p.x, 1000.0f) << i;
        EXPECT_LE(p.y, -1000.0f) << i;
    }
    // The string "12" is read as 12, and 34.9 loses its fraction instead of being rounded to 35.
    EXPECT_EQ(points->at<ObjPoint>(2)->getPoint(), Vec2(12, 34));
}
