#include "engine/platform/http/HttpTransport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/http/null/NullHttpTransport.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"

namespace engine {

namespace {

std::atomic<int> g_runningWorkers{0};

HttpBackend& installedBackend() {
    static HttpBackend backend = NullHttpTransport::backend();
    return backend;
}

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::create() {
    return installedBackend().create();
}

void HttpTransport::install(const HttpBackend& backend) {
    installedBackend() = backend.create ? backend : NullHttpTransport::backend();
    if (!installedBackend().name) installedBackend().name = "unnamed";
}

const char* HttpTransport::installedName() {
    return installedBackend().name;
}

// Everything the worker touches lives here, shared between the transport, the worker and the
// function queued on the main thread; whichever lets go last frees it.
struct HttpTransport::Shared {
    std::mutex mutex;
    std::condition_variable wake;  // ends a pause between attempts early
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    bool sent = false;       // main thread only
    bool abandoned = false;  // the transport is gone: nothing is delivered (guarded)
    bool delivered = false;  // guarded
    Callback callback;       // guarded; moved out and released on the main thread only
    HttpResponse outcome;    // guarded; written once by the worker
    Scheduler* scheduler = nullptr;
};

namespace {

// Every exchange that was sent, so that the host can abandon them all before the engine goes away.
std::mutex g_liveMutex;
std::vector<std::weak_ptr<void>> g_live;  // each an HttpTransport::Shared

bool isSuccessStatus(long status) {
    return status >= 200 && status <= 299;
}

}  // namespace

// The worker side and the main-thread hand-over.
class HttpTransportWorker {
public:
    using Shared = HttpTransport::Shared;
    static void deliverOutcome(const std::shared_ptr<Shared>& shared);
    static void postOutcome(const std::shared_ptr<Shared>& shared, HttpResponse response);
    static void runExchange(const std::shared_ptr<Shared>& shared, const HttpRequest& request,
                            const HttpTransport::AttemptFunction& attempt);
};

HttpTransport::HttpTransport() : m_shared(std::make_shared<Shared>()) {}

HttpTransport::~HttpTransport() {
    Callback dropped;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->abandoned = true;
        m_shared->stop = true;
        dropped = std::move(m_shared->callback);
        m_shared->callback = nullptr;
    }
    m_shared->wake.notify_all();
    // `dropped` is released here, on the owner's thread, after the lock is gone (it may hold the
    // last reference to an engine object whose destructor takes a while).
}

void HttpTransport::stop() {
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->wake.notify_all();
}

bool HttpTransport::isStopped() const {
    return m_shared->stop;
}
bool HttpTransport::isFinished() const {
    return m_shared->finished;
}
int HttpTransport::runningWorkerCount() {
    return g_runningWorkers;
}

void HttpTransport::abandonAll() {
    std::vector<std::shared_ptr<Shared>> live;
    {
        std::lock_guard<std::mutex> lock(g_liveMutex);
        for (const auto& w : g_live)
            if (auto shared = w.lock()) live.push_back(std::static_pointer_cast<Shared>(shared));
        g_live.clear();
    }
    std::vector<Callback> dropped;
    for (const auto& shared : live) {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->abandoned = true;
            shared->stop = true;
            shared->scheduler = nullptr;  // the worker posts nothing from now on
            dropped.push_back(std::move(shared->callback));
            shared->callback = nullptr;
        }
        shared->wake.notify_all();
    }
    // `dropped` releases the callbacks here, on the calling (main) thread, after every lock.
}

void HttpTransportWorker::deliverOutcome(const std::shared_ptr<Shared>& shared) {
    HttpTransport::Callback callback;
    HttpResponse response;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->abandoned || shared->delivered) return;
        shared->delivered = true;
        callback = std::move(shared->callback);
        shared->callback = nullptr;
        response = std::move(shared->outcome);
    }
    // Without the lock: the callback may destroy the transport that owns `shared`.
    if (callback) callback(response);
}

void HttpTransportWorker::postOutcome(const std::shared_ptr<Shared>& shared, HttpResponse response) {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->outcome = std::move(response);
    // Posting under the lock keeps the scheduler pointer valid: a transport destroyed before this
    // point has set `abandoned`, and the scheduler outlives live transports.
    if (!shared->abandoned && shared->scheduler) {
        std::shared_ptr<Shared> keep = shared;
        shared->scheduler->performFunctionInMainThread([keep] { deliverOutcome(keep); });
    }
    // Only now: whoever sees `finished` finds the outcome already in the queue.
    shared->finished = true;
}

void HttpTransportWorker::runExchange(const std::shared_ptr<Shared>& shared, const HttpRequest& request,
                                      const HttpTransport::AttemptFunction& attempt) {
    HttpResponse response;
    response.tag = request.tag;
    response.url = request.url;
    const int maxAttempts = request.maxAttempts < 1 ? 1 : request.maxAttempts;
    for (int i = 0; i < maxAttempts && !shared->stop; ++i) {
        HttpAttempt result;
        try {
            result = attempt(request, shared->stop);
        } catch (const std::exception& e) {
            result = HttpAttempt();
            result.error = e.what();
        } catch (...) {
            result = HttpAttempt();
            result.error = "transfer failed";
        }
        ++response.attempts;
        response.responseCode = result.status;
        if (result.completed && isSuccessStatus(result.status) && result.body.size() > request.maxBodyBytes) {
            result.completed = false;
            result.bodyTooLarge = true;
        }
        if (result.completed && isSuccessStatus(result.status)) {
            response.succeeded = true;
            response.data = std::move(result.body);
            response.errorBuffer.clear();
            break;
        }
        if (result.bodyTooLarge) {
            result.body.clear();
            response.errorBuffer = "body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
            log("http: %s: %s", clippedForLog(request.url).c_str(), response.errorBuffer.c_str());
            break;
        }
        if (result.refused) {
            response.errorBuffer = result.error.empty() ? "refused" : result.error;
            log("http: %s: %s", clippedForLog(request.url).c_str(),
                clippedForLog(response.errorBuffer).c_str());
            break;
        }
        log("response error code =%d", static_cast<int>(result.status));
        if (!result.error.empty()) {
            response.errorBuffer = result.error;
        } else if (result.completed) {
            response.errorBuffer = "HTTP status " + std::to_string(result.status);
        } else {
            response.errorBuffer = "transfer failed";
        }
        if (request.retryDelaySeconds > 0 && i + 1 < maxAttempts) {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->wake.wait_for(lock, std::chrono::duration<double>(request.retryDelaySeconds),
                                  [&] { return shared->stop.load(); });
        }
    }
    if (!response.succeeded) {
        response.data.clear();
        if (shared->stop && response.attempts == 0) response.errorBuffer = "stopped";
    } else if (request.onBodyReceived) {
        try {
            request.onBodyReceived(response.data);
        } catch (const std::exception& e) {
            log("http: handling the body of %s failed: %s", clippedForLog(request.url).c_str(), e.what());
        }
    }
    postOutcome(shared, std::move(response));
}

bool HttpTransport::send(const HttpRequest& request, Callback callback, Scheduler* scheduler) {
    if (m_shared->sent) return false;
    m_shared->sent = true;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->callback = std::move(callback);
        m_shared->scheduler = scheduler ? scheduler : Director::getInstance()->getScheduler();
    }
    {
        std::lock_guard<std::mutex> lock(g_liveMutex);
        g_live.erase(std::remove_if(g_live.begin(), g_live.end(), [](const auto& w) { return w.expired(); }),
                     g_live.end());
        g_live.push_back(m_shared);
    }
    AttemptFunction attempt = makeAttempt();
    ++g_runningWorkers;
    try {
        std::thread([shared = m_shared, request, attempt = std::move(attempt)]() mutable {
            {
                std::shared_ptr<Shared> mine = std::move(shared);
                AttemptFunction fn = std::move(attempt);
                HttpTransportWorker::runExchange(mine, request, fn);
            }
            --g_runningWorkers;
        }).detach();
    } catch (const std::system_error& e) {
        --g_runningWorkers;
        log("http: cannot start a worker thread: %s", e.what());
        HttpResponse failed;
        failed.tag = request.tag;
        failed.url = request.url;
        failed.errorBuffer = "cannot start a worker thread";
        HttpTransportWorker::postOutcome(m_shared, std::move(failed));
    }
    return true;
}

}  // namespace engine
