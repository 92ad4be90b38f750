#pragma once
// One HTTP GET carried on a worker thread of its own, with retries, and its outcome handed to the
// main thread. One instance per request: create(), send() once, optionally stop(), then let it go.
// Back ends: http/curl (libcurl), http/fetch (the browser build), http/null (no network: every
// transfer fails at once). The back end supplies a single transfer; this class owns the thread, the
// retry loop, the hand-over and the lifetime rules. The program installs its back end once at
// start-up (install()); until then create() makes null transports, so nothing reaches the network
// by accident and callers never check whether HTTP is there.
//
// Lifetime: the worker shares its state with the transport through shared ownership, so the
// transport may be destroyed at any moment (the worker then stops soon and touches only the shared
// state). Destroying the transport before its outcome was delivered stops it and drops the
// callback on the calling (main) thread: the callback never runs. The scheduler that delivers the
// outcome must outlive the transport (the director's scheduler does in the app).

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scheduler;

struct HttpRequest {
    std::string url;
    std::string tag = "GET";  // handed back in the response
    // Limits per attempt, in seconds: establishing the connection, and the whole transfer.
    long connectTimeoutSeconds = 180;
    long timeoutSeconds = 180;
    int maxAttempts = 10;  // attempts in all, first one included
    // Pause between a failed attempt and the next (interrupted by stop()); 0 = retry at once.
    double retryDelaySeconds = 0;
    // A body longer than this ends the attempt as a failure, and no attempt follows (the same
    // address would send it again). Set it where the request is made, after what it fetches.
    size_t maxBodyBytes = kDefaultMaxBodyBytes;
    static constexpr size_t kDefaultMaxBodyBytes = 16u << 20;
    // Runs on the worker thread with the body of a successful exchange, before the outcome is
    // handed to the main thread (for slow work on the body, such as writing it to a file). Must
    // not touch main-thread state; exceptions are caught and logged.
    std::function<void(const std::vector<char>& body)> onBodyReceived;
};

struct HttpResponse {
    bool succeeded = false;   // a complete transfer with status 200-299
    long responseCode = 0;    // HTTP status of the last attempt; 0 when no answer arrived
    std::vector<char> data;   // body of the successful attempt; empty when failed
    std::string errorBuffer;  // why the last attempt failed; empty on success
    std::string tag;
    std::string url;
    int attempts = 0;  // attempts made
};

// The result of one transfer, as a back end reports it.
struct HttpAttempt {
    bool completed = false;  // the transfer ran to its end (whatever the status)
    long status = 0;
    std::vector<char> body;
    std::string error;
    bool bodyTooLarge = false;  // stopped past HttpRequest::maxBodyBytes
    // The client itself will not carry this transfer (an address or a redirect to a scheme other
    // than http and https, a redirect chain without end, a malformed address): asking again gives
    // the same, so no attempt follows.
    bool refused = false;
};

class HttpTransport;

// A back end as it presents itself to install(): its name for the log and how to make one of its
// transports.
struct HttpBackend {
    const char* name = nullptr;                            // "curl", "fetch", "null"
    std::unique_ptr<HttpTransport> (*create)() = nullptr;  // a new transport, not yet sent
};

class HttpTransport {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    // One transfer. Runs on the worker thread, so it must not refer to the transport object; it
    // must return within about a second once `stop` turns true, and keep no more than
    // maxBodyBytes of body.
    using AttemptFunction = std::function<HttpAttempt(const HttpRequest&, const std::atomic<bool>& stop)>;

    // A new transport of the installed back end (the null one until a back end is installed).
    static std::unique_ptr<HttpTransport> create();
    // Makes create() use `backend` from now on; transports made before keep theirs. A backend
    // without a create function installs the null one. Main thread, at start-up.
    static void install(const HttpBackend& backend);
    // The installed back end's name, for the log and for tests.
    static const char* installedName();

    virtual ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Starts the exchange on a new worker thread. `callback` runs exactly once, on the main thread,
    // from `scheduler`'s main-thread queue (the director's scheduler when null); it is also
    // released there. Call on the main thread, once per instance: false (and nothing happens)
    // when already sent. A malformed URL fails like an unreachable one.
    bool send(const HttpRequest& request, Callback callback, Scheduler* scheduler = nullptr);

    // Ends the retry loop and aborts a running transfer. The outcome is still delivered; when no
    // attempt had succeeded it is a failure with no body. Any thread; idempotent.
    void stop();
    bool isStopped() const;
    // True once the worker has queued the outcome for the next frame (not yet delivered perhaps).
    bool isFinished() const;

    // Worker threads of all transports that have not yet ended (tests wait for 0 before tearing
    // the director down).
    static int runningWorkerCount();
    // Stops every exchange still under way and makes sure none delivers anything: for the host
    // before it tears the engine down while transfers may still run. Main thread.
    static void abandonAll();

protected:
    HttpTransport();
    virtual AttemptFunction makeAttempt() const = 0;

private:
    friend class HttpTransportWorker;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace engine
