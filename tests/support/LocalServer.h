#pragma once
// A real HTTP server on 127.0.0.1 (ephemeral port) for the online tests. Paths answer what the
// test put there (status and body); every request is counted per path. "/slow" trickles a byte
// every 20 ms until the server stops or release() is called, then ends the body.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace lianzi::test {

class LocalServer {
public:
    LocalServer() {
        // One request per connection, so stop() never waits on an idle keep-alive client.
        m_server.set_keep_alive_max_count(1);
        m_server.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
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
        });
        m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            count(req.path);
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_routes.find(req.path);
            if (it == m_routes.end()) {
                res.status = 404;
                res.set_content("no such document", "text/plain");
                return;
            }
            res.status = it->second.status;
            res.set_content(it->second.body, it->second.contentType);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void put(const std::string& path, const std::string& body, int status = 200,
             const std::string& contentType = "text/plain") {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_routes[path] = Route{status, body, contentType};
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string url(const std::string& path) const { return base() + path; }
    int hits(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hits[path];
    }
    int totalHits() {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& h : m_hits) n += h.second;
        return n;
    }
    bool slowStarted() const { return m_slowStarted; }
    void release() { m_released = true; }

private:
    struct Route {
        int status;
        std::string body;
        std::string contentType;
    };
    void count(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_hits[path];
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_hits;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_slowStarted{false};
};

}  // namespace lianzi::test
