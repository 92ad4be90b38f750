// Cached HTTP requests against a real server on 127.0.0.1: the per-run cache file, the answer
// during the call, failures, empty bodies, cancelling, and the file names.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/common/HostBridge.h"
#include "Classes/common/MCHttpRequest.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OnlineFixture.h"

using namespace engine;
using namespace lianzi::test;
namespace fs = std::filesystem;

namespace {

// What reached one delegate.
struct Recorder : MCHttpRequestDelegate {
    int finished = 0;
    int failed = 0;
    // Copied out of the callback's buffer, so it can be compared after the callback has returned.
    std::string body;
    // -1 stands for no answer yet; an empty body sets it to 0.
    long length = -1;
    bool terminated = false;  // a zero byte followed the body
    bool fromCache = false;
    // Not retained: the tests only compare it with the pointer that send() returned.
    MCHttpRequest* last = nullptr;

    void mcRequestFinish(MCHttpRequest* request, char* data, long len) override {
        ++finished;
        body.assign(data, size_t(len));
        length = len;
        // Reads the byte just past len, so the callback's buffer has to hold len + 1 bytes; for an
        // empty body that byte is data[0].
        terminated = data[len] == '\0';
        fromCache = request->getIsReadFromCache();
        last = request;
    }
    void mcRequestFailed(MCHttpRequest* request) override {
        ++failed;
        last = request;
    }
    // Tests wait on this sum rather than on finished, so an unexpected failure ends the wait at
    // once instead of running into the time limit.
    int calls() const { return finished + failed; }
};

// A file that cannot be opened gives an empty string, the same as an empty file; a test that has
// to tell them apart checks existence itself.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// With the error_code overload a missing folder gives an empty list instead of an exception.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

class MCHttpRequestTest : public OnlineTest {
protected:
    // Two requests of `path`, the second after the first was answered: both are delivered, and
    // both come from the server (nothing was cached in between).
    void expectBothAnsweredByTheServer(const std::string& path, const std::string& body) {
        Recorder first;
        send(server.url(path), first);
        ASSERT_TRUE(pumpUntil([&] { return first.calls() > 0; }));
        EXPECT_EQ(first.finished, 1);
        EXPECT_EQ(first.body, body);
        Recorder second;
        send(server.url(path), second);
        ASSERT_TRUE(pumpUntil([&] { return second.calls() > 0; }));
        EXPECT_FALSE(second.fromCache);
        EXPECT_EQ(server.hits(path), 2);
    }
    // Creates a request, retains it, sets the delegate, then sends: the owners' calling order.
    MCHttpRequest* send(const std::string& url, Recorder& recorder, size_t maxBodyBytes = 0) {
        MCHttpRequest* request = MCHttpRequest::create();
        m_held.push_back(request);
        if (maxBodyBytes) request->setMaxBodyBytes(maxBodyBytes);
        request->setDelegate(&recorder);
        request->getUrlRequest(url);
        return request;
    }
    void TearDown() override {
        for (auto& r : m_held) r->cancel();
        OnlineTest::TearDown();
        m_held.clear();
    }

    LocalServer server;
    std::vector<RefPtr<MCHttpRequest>> m_held;
};

TEST_F(MCHttpRequestTest, SameUrlTwiceIsAnsweredFromTheCacheDuringTheCallWithoutTraffic) {
    server.put("/doc.json", "{\"url\":\"x\"}");
    Recorder first;
    MCHttpRequest* a = send(server.url("/doc.json"), first);
    EXPECT_EQ(first.calls(), 0) << "a network answer comes later, on a frame";
    EXPECT_FALSE(a->getIsReadFromCache());
    ASSERT_TRUE(pumpUntil([&] { return first.calls() > 0; }));
    EXPECT_EQ(first.finished, 1);
    EXPECT_FALSE(first.fromCache);
    EXPECT_EQ(first.body, "{\"url\":\"x\"}");
    EXPECT_TRUE(first.terminated);
    // The file is already complete once the callback has been seen; no further frame is needed.
    EXPECT_EQ(readFile(a->getFilePath()), "{\"url\":\"x\"}");
    EXPECT_EQ(logCount("HTTP STATUS CODE:200,TAG=GET"), 1);

    Recorder second;
    MCHttpRequest* b = send(server.url("/doc.json"), second);
    EXPECT_EQ(second.finished, 1) << "answered inside getUrlRequest";
    EXPECT_TRUE(second.fromCache);
    EXPECT_TRUE(b->getIsReadFromCache());
    EXPECT_EQ(second.last, b);
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(second.length, long(first.body.size()));
    EXPECT_TRUE(second.terminated);
    // Gives a second delivery, if one were queued besides the direct answer, time to show up.
    headless().frames(10);
    EXPECT_EQ(second.calls(), 1);
    EXPECT_EQ(server.hits("/doc.json"), 1) << "nothing was sent the second time";
}

TEST_F(MCHttpRequestTest, NotFoundFailsAfterTenAttemptsAndWritesNoFile) {
    Recorder recorder;
    MCHttpRequest* request = send(server.url("/absent"), recorder);
    // The explicit limit leaves room for all ten attempts, which run before the delegate hears
    // anything.
    ASSERT_TRUE(pumpUntil([&] { return recorder.calls() > 0; }, 30));
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.finished, 0);
    EXPECT_EQ(recorder.last, request);
    // Retries stay inside one request: ten hits and ten status lines in the log, but one final
    // failure line and one callback.
    EXPECT_EQ(server.hits("/absent"), 10);
    EXPECT_EQ(logCount("response error code =404"), 10);
    EXPECT_EQ(logCount("RESPONSE FAILED!"), 1);
    EXPECT_TRUE(logHas("MCHttpRequest ERROR BUFFER:"));
    EXPECT_TRUE(filesIn(cacheDir()).empty());

    // Failures are not cached: the next request asks the network again.
    Recorder again;
    send(server.url("/absent"), again);
    EXPECT_EQ(again.calls(), 0);
    ASSERT_TRUE(pumpUntil([&] { return again.calls() > 0; }, 30));
    EXPECT_EQ(again.failed, 1);
}

TEST_F(MCHttpRequestTest, EmptyBodyIsASuccessAndLaterServedFromAnEmptyFile) {
    server.put("/empty", "");
    Recorder first;
    MCHttpRequest* a = send(server.url("/empty"), first);
    ASSERT_TRUE(pumpUntil([&] { return first.calls() > 0; }));
    EXPECT_EQ(first.finished, 1);
    EXPECT_EQ(first.length, 0);
    EXPECT_TRUE(first.terminated);
    // readFile could not tell a missing file from an empty one, and file_size throws on a missing
    // one, so existence is asserted first.
    ASSERT_TRUE(fs::exists(a->getFilePath()));
    EXPECT_EQ(fs::file_size(a->getFilePath()), 0u);

    Recorder second;
    send(server.url("/empty"), second);
    // A file of zero bytes is a cache hit like any other; a lookup that took size 0 for "not
    // cached" would fail here.
    EXPECT_EQ(second.finished, 1);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.length, 0);
    EXPECT_TRUE(second.terminated);
    EXPECT_EQ(server.hits("/empty"), 1);
}

TEST_F(MCHttpRequestTest, CancelDuringASlowTransferReachesNoDelegateAndLeavesNoFile) {
    Recorder recorder;
    MCHttpRequest* request = send(server.url("/slow"), recorder);
    ASSERT_TRUE(pumpUntil([&] { return server.slowStarted(); }));
    // Runs a few frames with the transfer under way, so that cancel() meets it in the middle.
    headless().frames(3);
    request->cancel();
    EXPECT_EQ(request->getDelegate(), nullptr);
    // cancel() does not wait for the worker. The folder is checked only after the worker has
    // ended, when it can no longer write or remove anything.
    ASSERT_TRUE(pumpUntil([] { return HttpTransport::runningWorkerCount() == 0; }, 5))
        << "the transfer ends soon after cancel";
    headless().frames(3);
    EXPECT_EQ(recorder.calls(), 0);
    EXPECT_EQ(server.hits("/slow"), 1) << "a cancelled request is not retried";
    EXPECT_TRUE(filesIn(cacheDir()).empty()) << "neither a cache file nor a partial one";
}

// Counterpart of the slow case: cancelling in mid-transfer leaves no file, while cancelling after
// the worker has finished drops only the callback and keeps the body for later requests.
TEST_F(MCHttpRequestTest, CancelBeforeALateSuccessIsDeliveredStillCachesIt) {
    server.put("/late", "late body");
    Recorder recorder;
    MCHttpRequest* request = send(server.url("/late"), recorder);
    // The transfer completes on its worker; with no frame run, its answer waits in the queue.
    ASSERT_TRUE(waitWithoutFrames([] { return HttpTransport::runningWorkerCount() == 0; }));
    request->cancel();
    headless().frames(3);
    EXPECT_EQ(recorder.calls(), 0) << "nothing reaches the delegate after cancel";
    EXPECT_EQ(readFile(request->getFilePath()), "late body");

    Recorder next;
    send(server.url("/late"), next);
    EXPECT_EQ(next.finished, 1);
    EXPECT_TRUE(next.fromCache);
    EXPECT_EQ(next.body, "late body");
    EXPECT_EQ(server.hits("/late"), 1);
}

TEST_F(MCHttpRequestTest, CacheFileNamesAreTheUpperCaseDigestOfTheExactUrl) {
    // Known digests pin the byte order and the "%02X" format.
    EXPECT_EQ(MCHttpRequest::getFilePathOfUrl("abc"), cacheDir() + "/900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MCHttpRequest::getFilePathOfUrl(""), cacheDir() + "/D41D8CD98F00B204E9800998ECF8427E");

    // Variants that differ in the case of the path, a trailing "?" and the case of the scheme,
    // plus one with UTF-8 bytes. The URL is digested as it stands, so even equivalent spellings
    // get files of their own.
    const std::string urls[] = {
        "http://127.0.0.1:8765/tarvel/qiaolumen/version.json",
        "http://127.0.0.1:8765/tarvel/qiaolumen/VERSION.json",
        "http://127.0.0.1:8765/tarvel/qiaolumen/version.json?",
        "HTTP://127.0.0.1:8765/tarvel/qiaolumen/version.json",
        "http://127.0.0.1:8765/图片/图标.png",
    };
    const std::regex name("[0-9A-F]{32}");
    std::set<std::string> seen;
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        const std::string path = MCHttpRequest::getFilePathOfUrl(url);
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // path begins with the cache folder.
        ASSERT_EQ(path.rfind(cacheDir() + "/", 0), 0u);
        const std::string file = path.substr(cacheDir().size() + 1);
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        // insert().second is false when the name is already in the set.
        EXPECT_TRUE(seen.insert(file).second) << "two URLs share a cache file";
    }
}

TEST_F(MCHttpRequestTest, UrlsDifferingInCaseAreFetchedAndCachedSeparately) {
    server.put("/Doc", "upper");
    server.put("/doc", "lower");
    Recorder upper, lower;
    // Both transfers are under way together, so this also shows that their answers are not mixed
    // up.
    send(server.url("/Doc"), upper);
    send(server.url("/doc"), lower);
    ASSERT_TRUE(pumpUntil([&] { return upper.calls() > 0 && lower.calls() > 0; }));
    Recorder upperAgain, lowerAgain;
    send(server.url("/Doc"), upperAgain);
    send(server.url("/doc"), lowerAgain);
    // No frame runs before these checks: cached answers arrived inside send().
    EXPECT_EQ(upperAgain.body, "upper");
    EXPECT_EQ(lowerAgain.body, "lower");
    EXPECT_TRUE(upperAgain.fromCache && lowerAgain.fromCache);
    EXPECT_EQ(filesIn(cacheDir()).size(), 2u);
}

TEST_F(MCHttpRequestTest, EmptiedCacheSendsTheSameUrlToTheNetworkAgain) {
    server.put("/doc", "v1");
    Recorder first;
    send(server.url("/doc"), first);
    ASSERT_TRUE(pumpUntil([&] { return first.calls() > 0; }));
    cleanCache();  // what the next launch does
    // The changed body shows where the answer came from: "v1" would mean a stale copy.
    server.put("/doc", "v2");
    Recorder relaunched;
    send(server.url("/doc"), relaunched);
    EXPECT_EQ(relaunched.calls(), 0);
    ASSERT_TRUE(pumpUntil([&] { return relaunched.calls() > 0; }));
    EXPECT_FALSE(relaunched.fromCache);
    EXPECT_EQ(relaunched.body, "v2");
    EXPECT_EQ(server.hits("/doc"), 2);
}

TEST_F(MCHttpRequestTest, UnwritableCacheStillDeliversAndAsksTheNetworkNextTime) {
    server.put("/doc", "body");
    // This folder is never created, so there is a path for the cache file but writing to it fails.
    host().setString("getCachePath", cacheDir() + "/missing-folder");
    expectBothAnsweredByTheServer("/doc", "body");
}

TEST_F(MCHttpRequestTest, HostWithoutCacheFolderWritesNothingAnywhere) {
    server.put("/doc", "body");
    host().setMissing("getCachePath");
    // Without a folder the path is empty, not "/" and the digest, which would name a file in the
    // root of the file system.
    EXPECT_EQ(MCHttpRequest::getFilePathOfUrl(server.url("/doc")), "");
    expectBothAnsweredByTheServer("/doc", "body");
}

// A write that stops short (here: the file size limit) leaves no file behind, so later requests
// are never served a truncated body.
TEST_F(MCHttpRequestTest, ShortCacheWriteLeavesNoFileAndIsNotServedLater) {
    // 256 KB is 64 times the limit of 4096 bytes set below, so the cache write cannot complete.
    const std::string big(256 * 1024, 'x');
    server.put("/big", big);
    // File sizes are limited while the worker writes the cache file (the server sends from memory).
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; when it is
    // ignored, the write reports an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, but not a lowered hard limit.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    Recorder first;
    send(server.url("/big"), first);
    // The result is kept instead of asserted here: a failed ASSERT leaves the test at once, and
    // the limit and the signal handler apply to the whole process, so they are restored first.
    const bool ended = waitWithoutFrames([] { return HttpTransport::runningWorkerCount() == 0; });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(ended);
    headless().frames(2);

    ASSERT_EQ(first.finished, 1);
    EXPECT_EQ(first.body.size(), big.size()) << "the delegate still gets the whole body";
    EXPECT_TRUE(logHas("write file fail:wr="));
    EXPECT_TRUE(filesIn(cacheDir()).empty()) << "no partial cache file and no temporary file";

    Recorder second;
    send(server.url("/big"), second);
    EXPECT_EQ(second.calls(), 0) << "not answered from a broken file";
    ASSERT_TRUE(pumpUntil([&] { return second.calls() > 0; }));
    EXPECT_EQ(second.body.size(), big.size());
    // With the limit lifted, the second answer is cached in full under the same name.
    EXPECT_EQ(readFile(MCHttpRequest::getFilePathOfUrl(server.url("/big"))), big);
}

// Only a regular file at the cache path is a cached answer: a folder or a FIFO there (a stale name,
// a hostile one) is no hit; the request goes to the network, and the FIFO, never opened for the
// write, is replaced by the file, so the next request is answered from it.
TEST_F(MCHttpRequestTest, AFolderOrFifoAtTheCachePathIsNoHitAndIsNeverWrittenInto) {
    for (const char* kind : {"folder", "fifo"}) {
        SCOPED_TRACE(kind);
        const std::string path = std::string("/") + kind;
        server.put(path, "fresh");
        const std::string file = MCHttpRequest::getFilePathOfUrl(server.url(path));
        ASSERT_EQ(kind == std::string("folder") ? ::mkdir(file.c_str(), 0700) : ::mkfifo(file.c_str(), 0600),
                  0);
        if (kind == std::string("folder")) std::ofstream(file + "/inside") << "kept";

        Recorder first;
        send(server.url(path), first);
        EXPECT_EQ(first.calls(), 0) << "not answered from the " << kind;
        ASSERT_TRUE(pumpUntil([&] { return first.calls() > 0; }));
        EXPECT_EQ(first.finished, 1);
        EXPECT_FALSE(first.fromCache);
        EXPECT_EQ(first.body, "fresh");
        EXPECT_EQ(server.hits(path), 1);
        if (kind == std::string("folder")) {
            EXPECT_EQ(readFile(file + "/inside"), "kept");
        } else {
            // (Checked first: reading a FIFO would wait for a writer.)
            ASSERT_TRUE(fs::is_regular_file(file)) << "the FIFO is replaced by the cache file";
            EXPECT_EQ(readFile(file), "fresh");
            Recorder second;
            send(server.url(path), second);
            EXPECT_TRUE(second.fromCache);
            EXPECT_EQ(second.body, "fresh");
        }
        // No temporary of the write is left beside the cache files.
        for (const std::string& name : filesIn(cacheDir()))
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }
}

// The body cap holds for the network and for the cache alike: exactly the cap is delivered (and
// cached), one byte more is refused and leaves no cache file, and a cached file grown past the cap
// is not handed to the delegate.
TEST_F(MCHttpRequestTest, BodiesAtTheCapAreTakenAndOneByteMoreIsRefusedFromNetworkAndCache) {
    const size_t cap = 64;
    const struct {
        const char* path;
        size_t bytes;
        bool chunked;
    } cases[] = {
        {"/exact", cap, false},
        {"/over", cap + 1, false},
        {"/exact-chunked", cap, true},
        {"/over-chunked", cap + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string body(c.bytes, 'b');
        if (c.chunked)
            server.putChunked(c.path, body);
        else
            server.put(c.path, body);
        const bool taken = c.bytes <= cap;
        Recorder network;
        send(server.url(c.path), network, cap);
        ASSERT_TRUE(pumpUntil([&] { return network.calls() > 0; }));
        EXPECT_EQ(network.finished, taken ? 1 : 0);
        EXPECT_EQ(network.failed, taken ? 0 : 1);
        const std::string file = MCHttpRequest::getFilePathOfUrl(server.url(c.path));
        EXPECT_EQ(fs::exists(file), taken);

        // The same sizes as cache files: at the cap served from the file, past it not at all.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << body;
        Recorder cached;
        send(server.url(c.path), cached, cap);
        EXPECT_EQ(cached.finished, taken ? 1 : 0);
        if (taken) EXPECT_EQ(cached.body, body);
        EXPECT_TRUE(cached.body.size() <= cap);
    }
}

TEST_F(MCHttpRequestTest, ReusedRequestDropsTheEarlierTransferWithoutACallback) {
    server.put("/second", "second");
    Recorder recorder;
    MCHttpRequest* request = send(server.url("/slow"), recorder);
    ASSERT_TRUE(pumpUntil([&] { return server.slowStarted(); }));
    // The same object is sent again while its first transfer is still running, with no cancel() in
    // between and the delegate left in place.
    request->getUrlRequest(server.url("/second"));
    ASSERT_TRUE(pumpUntil([&] { return recorder.calls() > 0; }));
    // Time for a late callback from the dropped transfer, which would raise calls() to 2.
    headless().frames(5);
    EXPECT_EQ(recorder.calls(), 1);
    EXPECT_EQ(recorder.body, "second");
    EXPECT_EQ(request->getUrl(), server.url("/second"));
}

TEST_F(MCHttpRequestTest, ReleasedRequestStaysAliveUntilItsAnswerArrives) {
    server.put("/doc", "kept");
    Recorder recorder;
    {
        // Made without send(), whose entry in m_held would keep the request alive and hide what is
        // tested.
        MCHttpRequest* request = MCHttpRequest::create();
        request->setDelegate(&recorder);
        request->getUrlRequest(server.url("/doc"));
        // Nobody retains it: the release pool drains at the end of the next frame.
    }
    // The answer takes frames to arrive, and by then the pool has let go, so the running transfer
    // itself has to hold the request until the callback.
    ASSERT_TRUE(pumpUntil([&] { return recorder.calls() > 0; }));
    EXPECT_EQ(recorder.body, "kept");
}
