// The per-request HTTP transport against a real server on 127.0.0.1: outcomes, retries, redirects,
// stopping, lifetime and concurrency. The scheduler is pumped by the test like a frame loop.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/platform/http/curl/CurlHttpTransport.h"
#include "engine/platform/http/null/NullHttpTransport.h"
#include "engine/sched/Scheduler.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/LocalServer.h"

using namespace engine;
using lianzi::test::LocalServer;
using lianzi::test::pumpUntil;

namespace {

using Clock = std::chrono::steady_clock;

// What one callback saw.
struct Delivery {
    // Raised by one for each call of the callback. The tests expect exactly 1 for a delivered
    // outcome and 0 for an abandoned one, so a double delivery shows up as 2 and is not hidden.
    int calls = 0;
    HttpResponse response;
    bool onMainThread = false;
    // Copied from the fixture's m_inFrame, so a callback made straight from send() or stop() would
    // record false here even on the main thread.
    bool duringFrame = false;
};

// Gives each test a fresh server, a scheduler that moves only when frame() is called, and a log
// that can be counted. Results travel from a worker into m_scheduler and reach the Delivery only
// when a frame runs, so a test decides when callbacks may happen. Tests that replace the back end
// need no cleanup, because SetUp installs the curl one again.
class HttpTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.put("/ok", "hello body");
        m_server.put("/empty", "");
        m_server.put("/missing", "not here", 404);
        m_server.put("/created", "made", 201);
        m_server.putRedirect("/redirect", "/ok");
        m_server.putRedirect("/redirect-to-file", "file:///etc/hostname");
        // Points at itself, so following it can only end at the client's redirect limit.
        m_server.putRedirect("/redirect-loop", "/redirect-loop");
        m_server.putHuge("/huge", "application/json", '0');
        m_server.putEndless("/endless", "application/json", '[');
        m_mainThread = std::this_thread::get_id();
        // The installed back end outlives a test, and some tests here leave the null one in place.
        // Without this line their successors would fail depending on the order of the run.
        HttpTransport::install(CurlHttpTransport::backend());
        setLogSink([this](const std::string& line) {
            // The sink may be called on another thread than the one that reads m_log in
            // logCount(), so both take the same lock.
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.push_back(line);
        });
    }
    // The order matters: first the workers end, then one frame runs what they posted while the
    // members it touches still exist, and last the sink is removed, because it captures this
    // fixture.
    void TearDown() override {
        // No worker may outlive the scheduler it posts to.
        waitFor([] { return HttpTransport::runningWorkerCount() == 0; }, 10.0);
        frame();
        setLogSink(nullptr);
    }

    // The returned callback keeps a reference to `delivery`, so the Delivery must outlive the
    // transport. The tests declare it before the transport, which makes it the later of the two to
    // be destroyed.
    HttpTransport::Callback recordInto(Delivery& delivery) {
        return [this, &delivery](const HttpResponse& response) {
            ++delivery.calls;
            delivery.response = response;
            // Compared with the thread that ran SetUp, which is also the thread that pumps the
            // frames.
            delivery.onMainThread = std::this_thread::get_id() == m_mainThread;
            delivery.duringFrame = m_inFrame;
        };
    }

    void frame() {
        m_inFrame = true;
        // Scheduler time advances by a fixed 1/60 s per frame whatever the real time is. Workers
        // run in real time, so tests wait through waitFor() and do not count frames.
        m_scheduler.update(1.0f / 60);
        m_inFrame = false;
    }

    // Pumps frames until `done` holds or `seconds` of real time pass.
    bool waitFor(const std::function<bool()>& done, double seconds) {
        return pumpUntil(done, seconds, [this] { frame(); });
    }

    // Counts whole lines that match exactly, over the whole test so far. In a test that loops over
    // cases the count covers the cases together.
    int logCount(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_logMutex);
        int n = 0;
        for (const auto& l : m_log) n += l == line;
        return n;
    }

    // The caller must keep the returned transport until the outcome has arrived, since destroying
    // it drops the callback. Limits and delays stay at the defaults of HttpRequest; tests that
    // need others build the request themselves.
    std::unique_ptr<HttpTransport> send(const std::string& url, Delivery& delivery) {
        auto transport = HttpTransport::create();
        HttpRequest request;
        request.url = url;
        EXPECT_TRUE(transport->send(request, recordInto(delivery), &m_scheduler));
        return transport;
    }

    LocalServer m_server;
    Scheduler m_scheduler;
    std::thread::id m_mainThread;
    bool m_inFrame = false;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

// One row of the table below: what the server is asked for and what the callback must report. For
// a failure `body` is empty even where the server sent one, and `status` is the last one received.
struct OutcomeCase {
    const char* path;
    bool succeeded;
    long status;
    const char* body;
    int attempts;
};

TEST_F(HttpTransportTest, DeliversOneOutcomePerPathOnTheMainThreadDuringAFrame) {
    // The order of the rows matters for the hit counts: following /redirect adds a hit to /ok, so
    // /ok has to be checked before it, while its count is still 1. The 404 is tried ten times
    // because the request leaves the number of attempts at its default.
    const OutcomeCase cases[] = {
        {"/ok", true, 200, "hello body", 1},
        {"/empty", true, 200, "", 1},
        {"/created", true, 201, "made", 1},
        {"/redirect", true, 200, "hello body", 1},
        {"/missing", false, 404, "", 10},
        // Redirects leave http(s) never: a document from the network must not read local files.
        // Refused by the client itself, so asking again would only be refused again.
        {"/redirect-to-file", false, 302, "", 1},
        {"/redirect-loop", false, 302, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Delivery delivery;
        auto transport = send(m_server.url(c.path), delivery);
        ASSERT_TRUE(waitFor([&] { return delivery.calls > 0; }, 10.0));
        // A few more frames: the outcome must not come twice.
        for (int i = 0; i < 5; ++i) frame();
        EXPECT_EQ(delivery.calls, 1);
        EXPECT_TRUE(delivery.onMainThread);
        EXPECT_TRUE(delivery.duringFrame);
        const HttpResponse& r = delivery.response;
        EXPECT_EQ(r.succeeded, c.succeeded);
        EXPECT_EQ(r.responseCode, c.status);
        // /missing is served with the text "not here", yet an empty body is expected: the content
        // of an error page is not handed on as data.
        EXPECT_EQ(std::string(r.data.begin(), r.data.end()), c.body);
        EXPECT_EQ(r.attempts, c.attempts);
        EXPECT_EQ(r.tag, "GET");
        // The address reported is the one asked for, also after a redirect: for /redirect it stays
        // /redirect and does not become /ok.
        EXPECT_EQ(r.url, m_server.url(c.path));
        // Holds in both directions: a success carries no error text, and a failure must carry
        // some.
        EXPECT_EQ(r.errorBuffer.empty(), c.succeeded);
        // A loop is followed to curl's limit of redirects, once.
        if (std::string(c.path) != "/redirect-loop") EXPECT_EQ(m_server.hits(c.path), c.attempts);
    }
    // The first request plus 20 followed redirects make 21 hits, all within the single attempt the
    // table expects. A retry would have started the chain again and raised the count.
    EXPECT_EQ(m_server.hits("/redirect-loop"), 21);
    // One line per attempt on /missing, the only row that ends in 404.
    EXPECT_EQ(logCount("response error code =404"), 10);
}

// Three schemes other than http(s) and one address with an unclosed bracket. None can succeed on a
// second try, so each must fail after one attempt, and through the callback like other failures:
// send() itself still returns true.
TEST_F(HttpTransportTest, AnAddressTheClientWillNotFollowFailsOnceWithoutRetries) {
    for (const char* url :
         {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "http://[::1"}) {
        SCOPED_TRACE(url);
        Delivery delivery;
        auto transport = send(url, delivery);
        ASSERT_TRUE(waitFor([&] { return delivery.calls > 0; }, 10.0));
        EXPECT_FALSE(delivery.response.succeeded);
        EXPECT_EQ(delivery.response.attempts, 1);
        EXPECT_TRUE(delivery.response.data.empty());
        EXPECT_FALSE(delivery.response.errorBuffer.empty());
    }
    // Ten such lines are what a refused connection leaves behind in the unreachable server test.
    // None may appear here, which tells a refused address apart from a failed connection.
    EXPECT_EQ(logCount("response error code =0"), 0);
}

// Separates the end of the worker from the delivery: isFinished() turns true without a frame,
// while the callback waits for one.
TEST_F(HttpTransportTest, NothingArrivesOutsideTheSchedulersQueue) {
    Delivery delivery;
    auto transport = send(m_server.url("/ok"), delivery);
    // Without frames the answer waits in the queue however long the worker has been done.
    auto end = Clock::now() + std::chrono::seconds(5);
    // Sleeps and does not use waitFor(), because that would run frames and deliver the answer this
    // test wants to see waiting.
    while (!transport->isFinished() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(transport->isFinished());
    EXPECT_EQ(delivery.calls, 0);
    // A single frame has to be enough, as the result was already queued when the worker finished.
    frame();
    EXPECT_EQ(delivery.calls, 1);
    EXPECT_TRUE(delivery.response.succeeded);
}

TEST_F(HttpTransportTest, UnreachableServerFailsAfterTenAttemptsWithStatusZero) {
    // A port that was just bound and closed without listening: connections are refused at once.
    int port = 0;
    {
        // sin_port is left at zero, so the system picks a free port on bind, and getsockname()
        // reads back which one. Closing the socket before the first request leaves nobody
        // listening there.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        close(fd);
    }
    Delivery delivery;
    auto transport = send("http://127.0.0.1:" + std::to_string(port) + "/x", delivery);
    ASSERT_TRUE(waitFor([&] { return delivery.calls > 0; }, 20.0));
    EXPECT_FALSE(delivery.response.succeeded);
    // Zero stands for no HTTP status at all, since no answer came. It is still retried up to the
    // default of ten attempts, unlike an address the client refuses.
    EXPECT_EQ(delivery.response.responseCode, 0);
    EXPECT_EQ(delivery.response.attempts, 10);
    EXPECT_FALSE(delivery.response.errorBuffer.empty());
    EXPECT_EQ(logCount("response error code =0"), 10);
}

// Stopping is not the same as destroying or abandoning: the callback still comes, once, as a
// failure, and the part of the body already received is thrown away.
TEST_F(HttpTransportTest, StopDuringASlowBodyEndsPromptlyAndStillDeliversOneFailure) {
    Delivery delivery;
    auto transport = send(m_server.url("/slow"), delivery);
    // Without this wait the stop could come before the transfer begins and the test would exercise
    // a different path.
    ASSERT_TRUE(waitFor([&] { return m_server.slowStarted(); }, 10.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // bytes are flowing
    auto stoppedAt = Clock::now();
    transport->stop();
    EXPECT_TRUE(transport->isStopped());
    // The body would take 30 s; a generous bound keeps a loaded machine from failing the test.
    ASSERT_TRUE(waitFor([&] { return delivery.calls > 0; }, 10.0));
    // Measured from the stop. Anything below 3 s cannot be the 30 s body running to its end, so
    // the stop itself must have cut the transfer.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - stoppedAt).count(), 3.0);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(delivery.calls, 1);
    EXPECT_FALSE(delivery.response.succeeded);
    EXPECT_TRUE(delivery.response.data.empty());
    EXPECT_EQ(delivery.response.attempts, 1);  // no retry after a stop
    EXPECT_EQ(m_server.hits("/slow"), 1);
}

TEST_F(HttpTransportTest, AbandonAllEndsRunningExchangesAndPostsNothingToAGoneScheduler) {
    // The host tears the engine down while a transfer is still running: the scheduler the
    // transport was given goes away, and the still-owned transport must never post to it.
    Delivery delivery;
    // A scheduler of its own, so that it can be destroyed in mid-transfer while the fixture's one
    // goes on serving waitFor().
    auto scheduler = std::make_unique<Scheduler>();
    auto transport = HttpTransport::create();
    HttpRequest request;
    request.url = m_server.url("/slow");
    ASSERT_TRUE(transport->send(request, recordInto(delivery), scheduler.get()));
    ASSERT_TRUE(waitFor([&] { return m_server.slowStarted(); }, 10.0));
    // Has to come before the scheduler is destroyed. The worker is still reading at this point and
    // would otherwise post its result to a freed object.
    HttpTransport::abandonAll();
    scheduler.reset();
    ASSERT_TRUE(waitFor([] { return HttpTransport::runningWorkerCount() == 0; }, 5.0));
    // An abandoned transport counts as finished although its callback was not called, so
    // isFinished() says nothing about delivery.
    EXPECT_TRUE(transport->isFinished());
    EXPECT_EQ(delivery.calls, 0);
}

TEST_F(HttpTransportTest, StopBeforeAnyAttemptIsDeliveredAsFailure) {
    Delivery delivery;
    auto transport = HttpTransport::create();
    // The stop is remembered by the instance: the later send() is accepted and returns true, but
    // its outcome is a failure with 0 attempts and the server sees no request.
    transport->stop();
    HttpRequest request;
    request.url = m_server.url("/ok");
    ASSERT_TRUE(transport->send(request, recordInto(delivery), &m_scheduler));
    ASSERT_TRUE(waitFor([&] { return delivery.calls > 0; }, 10.0));
    EXPECT_FALSE(delivery.response.succeeded);
    EXPECT_TRUE(delivery.response.data.empty());
    EXPECT_EQ(delivery.response.attempts, 0);
    EXPECT_EQ(m_server.hits("/ok"), 0);
}

TEST_F(HttpTransportTest, RetryPauseEndsAtStop) {
    Delivery delivery;
    auto transport = HttpTransport::create();
    HttpRequest request;
    request.url = m_server.url("/missing");
    // Far longer than the 10 s allowed below, so the test passes only if the stop interrupts the
    // pause and does not wait for it to run out.
    request.retryDelaySeconds = 60;
    ASSERT_TRUE(transport->send(request, recordInto(delivery), &m_scheduler));
    ASSERT_TRUE(waitFor([&] { return m_server.hits("/missing") == 1; }, 10.0));
    transport->stop();
    ASSERT_TRUE(waitFor([&] { return delivery.calls > 0; }, 10.0));
    EXPECT_FALSE(delivery.response.succeeded);
    // The status of the attempt already made survives the stop, so the caller still learns why the
    // exchange was being retried.
    EXPECT_EQ(delivery.response.responseCode, 404);
    EXPECT_EQ(m_server.hits("/missing"), 1);
}

TEST_F(HttpTransportTest, SecondSendOnOneInstanceIsRefused) {
    Delivery delivery;
    auto transport = send(m_server.url("/ok"), delivery);
    HttpRequest again;
    again.url = m_server.url("/ok");
    // Both sends record into the same Delivery, so one call and one hit at the end prove that the
    // refused request neither ran nor replaced the first one's callback.
    EXPECT_FALSE(transport->send(again, recordInto(delivery), &m_scheduler));
    ASSERT_TRUE(waitFor([&] { return delivery.calls > 0; }, 10.0));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(delivery.calls, 1);
    EXPECT_EQ(m_server.hits("/ok"), 1);
}

TEST_F(HttpTransportTest, DestroyingTheTransportMidTransferDropsTheCallbackOnTheSpot) {
    // The callback holds the last reference to this; it must go when the transport goes, on this
    // thread, and the worker must finish without touching the transport.
    auto owner = std::make_shared<int>(7);
    // Watches the object without keeping it alive, which makes the moment the callback is released
    // visible from outside.
    std::weak_ptr<int> watch = owner;
    bool called = false;
    {
        auto transport = HttpTransport::create();
        HttpRequest request;
        request.url = m_server.url("/slow");
        transport->send(
            request, [owner, &called](const HttpResponse&) { called = true; }, &m_scheduler);
        // From here on the captured copy is the only owner, so `watch` expires exactly when the
        // callback is destroyed.
        owner.reset();
        ASSERT_TRUE(waitFor([&] { return m_server.slowStarted(); }, 10.0));
        EXPECT_FALSE(watch.expired());
    }
    // Checked before any frame is run: the release must happen inside the transport's destructor
    // and not later, when the worker ends or the queue is emptied.
    EXPECT_TRUE(watch.expired());
    ASSERT_TRUE(waitFor([] { return HttpTransport::runningWorkerCount() == 0; }, 10.0));
    // Gives a result that was posted in spite of the destruction the chance to show itself before
    // the flag is checked.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(called);
}

TEST_F(HttpTransportTest, TheCallbackMayDestroyItsOwnTransport) {
    std::unique_ptr<HttpTransport> transport = HttpTransport::create();
    bool called = false;
    HttpRequest request;
    request.url = m_server.url("/ok");
    transport->send(
        request,
        [&](const HttpResponse& r) {
            // Set before the reset, because destroying the transport may destroy this lambda and
            // its captures with it. Code placed after the reset must not rely on them.
            called = r.succeeded;
            transport.reset();
        },
        &m_scheduler);
    ASSERT_TRUE(waitFor([&] { return called; }, 10.0));
    EXPECT_EQ(transport, nullptr);
}

// The back end create() makes is the one installed last; the null one is what a program gets
// without installing any, and it must never open a connection.
TEST_F(HttpTransportTest, NullBackEndFailsEveryAttemptWithoutConnecting) {
    const struct {
        const char* what;
        HttpBackend backend;
    } cases[] = {
        {"the null back end", NullHttpTransport::backend()},
        {"a descriptor without a create function", HttpBackend{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpTransport::install(c.backend);
        // A descriptor without a create function is treated like the null back end, so create()
        // has something to make in both cases.
        EXPECT_STREQ(HttpTransport::installedName(), "null");
        Delivery delivery;
        auto transport = HttpTransport::create();
        HttpRequest request;
        request.url = m_server.url("/ok");
        // Differs from the default of ten, so the 3 attempts expected below show that the null
        // back end goes through the same retry count as a real one.
        request.maxAttempts = 3;
        ASSERT_TRUE(transport->send(request, recordInto(delivery), &m_scheduler));
        ASSERT_TRUE(waitFor([&] { return delivery.calls > 0; }, 10.0));
        EXPECT_EQ(delivery.calls, 1);
        EXPECT_FALSE(delivery.response.succeeded);
        EXPECT_EQ(delivery.response.responseCode, 0);
        EXPECT_EQ(delivery.response.attempts, 3);
        EXPECT_TRUE(delivery.response.data.empty());
        EXPECT_NE(delivery.response.errorBuffer.find("no network"), std::string::npos)
            << delivery.response.errorBuffer;
    }
    // The server would have answered /ok with 200, so zero hits over both cases shows that no
    // request reached it.
    EXPECT_EQ(m_server.hits("/ok"), 0);
}

TEST_F(HttpTransportTest, TransportsMadeBeforeAnInstallKeepTheirBackEnd) {
    // Made while the curl back end is installed. The choice is fixed at creation, not at send(),
    // which is why this one still connects after the install below.
    auto curl = HttpTransport::create();
    HttpTransport::install(NullHttpTransport::backend());
    auto null = HttpTransport::create();
    Delivery viaCurl, viaNull;
    HttpRequest request;
    request.url = m_server.url("/ok");
    request.maxAttempts = 1;
    ASSERT_TRUE(curl->send(request, recordInto(viaCurl), &m_scheduler));
    ASSERT_TRUE(null->send(request, recordInto(viaNull), &m_scheduler));
    ASSERT_TRUE(waitFor([&] { return viaCurl.calls > 0 && viaNull.calls > 0; }, 10.0));
    EXPECT_TRUE(viaCurl.response.succeeded);
    EXPECT_EQ(std::string(viaCurl.response.data.begin(), viaCurl.response.data.end()), "hello body");
    EXPECT_FALSE(viaNull.response.succeeded);
    // The one hit comes from the curl transport; the null one asked for the same address without
    // reaching the server.
    EXPECT_EQ(m_server.hits("/ok"), 1);
}

TEST_F(HttpTransportTest, ManyConcurrentRequestsEachGetTheirOwnOutcome) {
    constexpr int kRequests = 24;
    // Sized up front, because each callback keeps a reference to its element. Growing the vector
    // after a send would move the elements and leave those references dangling.
    std::vector<Delivery> deliveries(kRequests);
    std::vector<std::unique_ptr<HttpTransport>> transports;
    for (int i = 0; i < kRequests; ++i) m_server.put("/n/" + std::to_string(i), "body " + std::to_string(i));
    for (int i = 0; i < kRequests; ++i)
        transports.push_back(send(m_server.url("/n/" + std::to_string(i)), deliveries[i]));
    ASSERT_TRUE(waitFor(
        [&] {
            for (const auto& d : deliveries)
                if (d.calls == 0) return false;
            return true;
        },
        20.0));
    for (int i = 0; i < 5; ++i) frame();
    for (int i = 0; i < kRequests; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(deliveries[i].calls, 1);
        EXPECT_TRUE(deliveries[i].onMainThread);
        EXPECT_TRUE(deliveries[i].response.succeeded);
        const auto& data = deliveries[i].response.data;
        // Each path has its own text, for example "body 7" for /n/7, so results handed to the
        // wrong request would be noticed.
        EXPECT_EQ(std::string(data.begin(), data.end()), "body " + std::to_string(i));
    }
    // 24 hits for 24 requests: none was retried or sent twice.
    EXPECT_EQ(m_server.hitsUnder("/n/"), kRequests);
}

}  // namespace

// A 1.5 GB document took 6.2 GB of memory; an endless chunked body grew to 6 GB in 30 s.
TEST_F(HttpTransportTest, BodiesPastTheCapFailAtOnceWithoutARetry) {
    const struct {
        const char* path;
        // The limit is inclusive: "hello body" is 10 bytes, so a cap of 10 lets it through and a
        // cap of 9 refuses it. The other two rows use 1 MiB.
        size_t cap;
        bool succeeded;
    } cases[] = {
        {"/huge", 1u << 20, false},
        {"/endless", 1u << 20, false},
        {"/ok", 10, true},  // exactly the cap
        {"/ok", 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " cap " + std::to_string(c.cap));
        Delivery delivery;
        auto transport = HttpTransport::create();
        HttpRequest request;
        request.url = m_server.url(c.path);
        request.maxBodyBytes = c.cap;
        // Starts at zero for each case, so a value left after a failure would mean the handler had
        // been given a refused body.
        size_t handled = 0;
        request.onBodyReceived = [&handled](const std::vector<char>& body) { handled = body.size(); };
        ASSERT_TRUE(transport->send(request, recordInto(delivery), &m_scheduler));
        ASSERT_TRUE(waitFor([&] { return delivery.calls == 1; }, 20.0));
        EXPECT_EQ(delivery.response.succeeded, c.succeeded);
        EXPECT_EQ(delivery.response.attempts, 1);
        // Holds for failures too: a refused body must not come back in part beyond the cap.
        EXPECT_LE(delivery.response.data.size(), c.cap);
        EXPECT_EQ(handled, c.succeeded ? delivery.response.data.size() : 0u)
            << "the worker sees successes only";
        if (!c.succeeded) EXPECT_NE(delivery.response.errorBuffer.find("larger than"), std::string::npos);
    }
}
