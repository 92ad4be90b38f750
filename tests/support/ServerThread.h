#pragma once
// Runs an HTTP server (handlers already added) on 127.0.0.1 at an ephemeral port, on a thread of
// its own, from construction until stop() or destruction. The server itself stays the caller's:
// the tests' own server, or one under test with its own limits.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace lianzi::test {

class ServerThread {
public:
    explicit ServerThread(httplib::Server& server) : m_server(server) {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() before the server runs would leave listen() running and join() waiting for ever.
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ServerThread() { stop(); }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    // Stops listening and waits for the thread; handlers still streaming must watch a flag of
    // their own (see LocalServer). Does nothing the second time.
    void stop() {
        if (!m_thread.joinable()) return;
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    httplib::Server& m_server;
    std::thread m_thread;
    int m_port = 0;
};

}  // namespace lianzi::test
