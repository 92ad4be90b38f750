#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/scene/game/TraceChecker.h"
#include "Classes/scene/game/TraceReadAhead.h"
#include "engine/base/Log.h"

namespace {

// What a reader hands out: each trace with the array it came from, then how the document ended.
struct Reading {
    std::vector<std::string> traces;  // "<array>/<id>/<stroke>/<points>"
    bool ok = false;
    std::string error;
};

template <typename Reader>
Reading readAll(Reader& reader) {
    Reading reading;
    TraceChecker::Trace trace;
    while (reader.next(trace)) {
        reading.traces.push_back(std::to_string(reader.arrayNumber()) + "/" + trace.id + "/" +
                                 std::to_string(trace.stroke) + "/" + std::to_string(trace.points.size()));
    }
    reading.ok = reader.ok();
    reading.error = reader.error();
    return reading;
}

// `count` entries, many chunks' worth; entry i has i % 5 points and an id that says where it is.
std::string entries(int count, int from = 0) {
    std::string text;
    for (int i = from; i < from + count; ++i) {
        if (i > from) text += ",\n";
        text += "{\"id\":\"t" + std::to_string(i) + "\",\"key\":\"k\",\"stroke\":" + std::to_string(i % 3) +
                ",\"points\":[";
        for (int p = 0; p < i % 5; ++p) text += (p ? ",[" : "[") + std::to_string(p) + ".5,2]";
        text += "]}";
    }
    return text;
}

struct CapturedLog {
    CapturedLog() {
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(line);
        });
    }
    ~CapturedLog() { engine::setLogSink(nullptr); }
    size_t count(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (const std::string& l : lines) n += l == line;
        return n;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

}  // namespace

// Read ahead on workers or on the caller's thread, a document gives the same traces in the same
// order, from the same arrays, and ends the same way: at its end, at a fault in the middle, or at a
// last trace cut short. The faults' log lines are the same too.
TEST(TraceReadAhead, GivesWhatTheReaderGivesInTheFilesOrder) {
    const std::string many = entries(2000);
    const std::string huge(300 * 1024, 'x');  // one entry larger than a chunk's bytes
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"many traces", "{\"traces\":[" + many + "]}"},
        {"malformed entries among them",
         "{\"traces\":[" + entries(700) + ",3,{\"id\":7},[]," + entries(700, 700) + "]}"},
        {"an entry larger than a chunk", "{\"traces\":[" + entries(100) + ",{\"id\":\"big\",\"note\":\"" +
                                             huge + "\",\"points\":[[1,2]]}," + entries(100, 100) + "]}"},
        {"no JSON in the middle",
         "{\"traces\":[" + entries(1000) + ",{\"id\":}," + entries(1000, 1000) + "]}"},
        {"no JSON in the first entry", "{\"traces\":[{\"id\":}," + many + "]}"},
        {"the last trace cut short", "{\"traces\":[" + many + ",{\"id\":\"last\",\"points\":[[1,"},
        {"cut after the array", "{\"traces\":[" + many + "]"},
        {"a later array replaces the first",
         "{\"traces\":[" + entries(900) + "],\"note\":[1,{}],\"traces\":[" + entries(900, 900) + "]}"},
        {"a member after the traces is no JSON", "{\"traces\":[" + many + "],\"note\":[1 2]}"},
        {"no traces", "{\"traces\":[]}"},
        {"an empty file", ""},
        {"no object", "[" + many + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream plainIn(c.text);
        TraceChecker::Reader plain(plainIn);
        size_t plainFaults = 0;
        Reading want;
        {
            CapturedLog log;
            want = readAll(plain);
            plainFaults = log.count("parse jsonstr error");
        }
        for (int workers : {1, 4}) {
            SCOPED_TRACE(workers);
            std::istringstream in(c.text);
            CapturedLog log;
            TraceReadAhead ahead(in, workers);
            const Reading got = readAll(ahead);
            EXPECT_EQ(got.traces, want.traces);
            EXPECT_EQ(got.ok, want.ok);
            EXPECT_EQ(got.error, want.error);
            EXPECT_EQ(log.count("parse jsonstr error"), plainFaults);
        }
    }
}

// A fault the workers met ahead is logged when the caller reaches it, in the file's order among the
// caller's own log lines, not before.
TEST(TraceReadAhead, LogsAFaultWhenTheCallerReachesIt) {
    std::istringstream in("{\"traces\":[" + entries(3) + ",{\"id\":}," + entries(50) + "]}");
    CapturedLog log;
    TraceReadAhead ahead(in, 2);
    TraceChecker::Trace trace;
    ASSERT_TRUE(ahead.next(trace));
    // Time for the workers to read the whole document ahead.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(ahead.next(trace));
    ASSERT_TRUE(ahead.next(trace));
    EXPECT_EQ(trace.id, "t2");
    EXPECT_EQ(log.count("parse jsonstr error"), 0u);
    EXPECT_FALSE(ahead.next(trace));
    EXPECT_FALSE(ahead.ok());
    EXPECT_EQ(log.count("parse jsonstr error"), 1u);
    EXPECT_FALSE(ahead.next(trace));
    EXPECT_EQ(log.count("parse jsonstr error"), 1u);
}

// A caller that stops early (a fault, or it has seen enough) leaves no worker behind, also while
// they wait for room to read further.
TEST(TraceReadAhead, StopsItsWorkersWhenLetGoEarly) {
    const std::string text = "{\"traces\":[" + entries(20000) + "]}";
    for (int taken : {0, 1, 9000}) {
        SCOPED_TRACE(taken);
        std::istringstream in(text);
        TraceReadAhead ahead(in, 3);
        TraceChecker::Trace trace;
        for (int i = 0; i < taken; ++i) ASSERT_TRUE(ahead.next(trace));
        if (taken) EXPECT_EQ(trace.id, "t" + std::to_string(taken - 1));
    }
}
