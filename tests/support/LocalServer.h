#pragma once
// The tests' HTTP server on 127.0.0.1 (ephemeral port). Paths answer what the test put there: a
// document (status, body, type), a redirect, a body that states 1 GB, an endless chunked body, or
// "/slow", which trickles a byte every 20 ms until the server stops or release() is called, then
// ends the body. Other paths answer 404. Every request is counted per path. Handlers of the
// test's own (a served folder) may be added before it starts; they come first.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/ServerThread.h"

namespace lianzi::test {

class LocalServer {
public:
    using OwnHandlers = std::function<void(httplib::Server&)>;

    LocalServer() : LocalServer(OwnHandlers()) {}
    explicit LocalServer(const OwnHandlers& ownHandlers) {
        // One request per connection, so stop() never waits on an idle keep-alive client.
        m_server.set_keep_alive_max_count(1);
        if (ownHandlers) ownHandlers(m_server);
        m_routes["/slow"] = Route{Kind::Slow};
        m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        m_thread = std::make_unique<ServerThread>(m_server);
    }
    ~LocalServer() { stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void put(const std::string& path, const std::string& body, int status = 200,
             const std::string& contentType = "text/plain") {
        setRoute(path, Route{Kind::Document, status, body, contentType});
    }
    void putRedirect(const std::string& path, const std::string& location) {
        setRoute(path, Route{Kind::Redirect, 302, location});
    }
    // A stated length of 1 GB, streamed in blocks of `fill` for as long as the client reads.
    void putHuge(const std::string& path, const std::string& contentType, char fill) {
        setRoute(path, Route{Kind::Huge, 200, "", contentType, fill});
    }
    // The body sent chunked, without a stated length, a few bytes a chunk.
    void putChunked(const std::string& path, const std::string& body) {
        setRoute(path, Route{Kind::Chunked, 200, body});
    }
    // Chunks of `fill` without end.
    void putEndless(const std::string& path, const std::string& contentType, char fill) {
        setRoute(path, Route{Kind::Endless, 200, "", contentType, fill});
    }

    // Ends every streaming body and stops the server; the destructor does it too.
    void stop() {
        m_stopping = true;
        m_thread->stop();
    }
    std::string base() const { return m_thread->base(); }
    std::string url(const std::string& path) const { return base() + path; }
    int port() const { return m_thread->port(); }
    // A GET of `path` on this server from the calling thread.
    httplib::Result get(const std::string& path) const {
        httplib::Client client("127.0.0.1", port());
        return client.Get(path.c_str());
    }

    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hits[path];
    }
    // Requests of every path that begins with `prefix`.
    int hitsUnder(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& h : m_hits) n += h.first.rfind(prefix, 0) == 0 ? h.second : 0;
        return n;
    }
    int totalHits() { return hitsUnder(""); }
    bool slowStarted() const { return m_slowStarted; }
    void release() { m_released = true; }

private:
    enum class Kind { Document, Redirect, Huge, Endless, Slow, Chunked };
    struct Route {
        Kind kind = Kind::Document;
        int status = 200;
        std::string body;  // the document, or where a redirect points
        std::string contentType = "text/plain";
        char fill = 0;
    };
    static constexpr size_t kBlock = 65536;

    void setRoute(const std::string& path, const Route& route) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_routes[path] = route;
    }

    void answer(const httplib::Request& req, httplib::Response& res) {
        Route route;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_hits[req.path];
            auto it = m_routes.find(req.path);
            if (it == m_routes.end()) {
                res.status = 404;
                res.set_content("no such document", "text/plain");
                return;
            }
            route = it->second;
        }
        switch (route.kind) {
            case Kind::Document:
                res.status = route.status;
                res.set_content(route.body, route.contentType);
                break;
            case Kind::Redirect:
                res.set_redirect(route.body);
                break;
            case Kind::Huge:
                res.set_content_provider(size_t(1) << 30, route.contentType,
                                         [this, block = std::string(kBlock, route.fill)](
                                             size_t, size_t length, httplib::DataSink& sink) {
                                             return !m_stopping &&
                                                    sink.write(block.data(), std::min(length, block.size()));
                                         });
                break;
            case Kind::Endless:
                res.set_chunked_content_provider(
                    route.contentType,
                    [this, block = std::string(kBlock, route.fill)](size_t, httplib::DataSink& sink) {
                        return !m_stopping && sink.write(block.data(), block.size());
                    });
                break;
            case Kind::Chunked:
                res.set_chunked_content_provider(
                    "text/plain", [body = route.body](size_t offset, httplib::DataSink& sink) {
                        if (offset >= body.size()) {
                            sink.done();
                            return true;
                        }
                        return sink.write(body.data() + offset, std::min<size_t>(7, body.size() - offset));
                    });
                break;
            case Kind::Slow:
                res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                    sink.write("start", 5);
                    m_slowStarted = true;
                    while (!m_stopping && !m_released) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        if (!sink.write(".", 1)) return false;
                    }
                    sink.write("end", 3);
                    sink.done();
                    return true;
                });
                break;
        }
    }

    httplib::Server m_server;
    std::mutex m_mutex;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_hits;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_slowStarted{false};
    std::unique_ptr<ServerThread> m_thread;  // last: it stops before the routes go
};

// An address on 127.0.0.1 where nothing listens any more (a server's, just stopped): requests to
// it are refused at once.
inline std::string stoppedServerAddress() {
    LocalServer gone;
    return gone.base();
}

}  // namespace lianzi::test
