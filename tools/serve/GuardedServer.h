#pragma once
// An httplib::Server that a slow or greedy client cannot hold hostage. cpp-httplib's own limits
// are per read: a client sending a header byte every two seconds kept a connection (and a worker
// thread) for as long as it liked, and forty such clients held every other request for 43 s. Here
// each request's line and headers must arrive within a deadline, reads and writes have their own
// timeout, a fixed set of threads serves a bounded number of connections (more are answered 503 at
// once), and a request for several byte ranges is served whole (2,600 ranges of a 66 KB picture
// drew 174 MB). Linux sockets only.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lianzi::serve {

struct ServerLimits {
    std::chrono::milliseconds headerTime{10000};    // request line and headers, from their first wait
    std::chrono::milliseconds ioTimeout{10000};     // any one read or write
    std::chrono::milliseconds keepAliveWait{5000};  // for the next request on a connection
    size_t keepAliveRequests = 20;                  // requests per connection
    size_t threads = 64;                            // connections served at once
    size_t waiting = 64;                            // accepted connections waiting for a thread
};

namespace detail {

// Milliseconds until `deadline`, at most `cap`; 0 when it has passed.
inline int msUntil(std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds cap) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return int(std::min(left, cap).count());
}

inline bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }
}

inline void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ip.clear();
    port = 0;
    if (rc != 0) return;
    char text[INET6_ADDRSTRLEN] = {0};
    if (address.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// A connection whose reads end at the header deadline while one is armed.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(int fd, const ServerLimits& limits) : m_fd(fd), m_limits(limits) {}

    void armHeaderDeadline() {
        m_deadline = std::chrono::steady_clock::now() + m_limits.headerTime;
        m_armed = true;
    }
    void disarm() { m_armed = false; }

    bool is_readable() const override {
        if (m_armed && std::chrono::steady_clock::now() >= m_deadline) return false;
        return waitFor(m_fd, POLLIN, readWait());
    }
    bool is_writable() const override { return waitFor(m_fd, POLLOUT, int(m_limits.ioTimeout.count())); }
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) return -1;
        for (;;) {
            const ssize_t n = ::recv(m_fd, ptr, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        for (;;) {
            const ssize_t n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_fd, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        addressOf(m_fd, false, ip, port);
    }
    socket_t socket() const override { return m_fd; }

private:
    int readWait() const {
        return m_armed ? msUntil(m_deadline, m_limits.ioTimeout) : int(m_limits.ioTimeout.count());
    }

    int m_fd;
    const ServerLimits& m_limits;
    std::chrono::steady_clock::time_point m_deadline{};
    bool m_armed = false;
};

// A fixed set of threads and a bounded queue; a connection beyond both is turned away at once.
class BoundedQueue : public httplib::TaskQueue {
public:
    BoundedQueue(size_t threads, size_t waiting, std::function<void(std::function<void()>)> reject)
        : m_waiting(waiting), m_reject(std::move(reject)) {
        for (size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
    }
    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_jobs.size() < m_waiting) {
                m_jobs.push_back(std::move(fn));
                m_wake.notify_one();
                return;
            }
        }
        m_reject(std::move(fn));
    }
    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads) t.join();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty()) return;
                fn = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            fn();
        }
    }

    size_t m_waiting;
    std::function<void(std::function<void()>)> m_reject;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

}  // namespace detail

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ServerLimits limits = {}) : m_limits(limits) {
        new_task_queue = [this] {
            return new detail::BoundedQueue(m_limits.threads, m_limits.waiting, [](std::function<void()> fn) {
                // The job closes the connection it was given; told to turn it away, it does that
                // at once, on this (the accepting) thread.
                s_turnAway = true;
                fn();
                s_turnAway = false;
            });
        };
    }

    // Connections turned away since the start (tests).
    size_t turnedAway() const { return m_turnedAway; }

private:
    bool process_and_close_socket(socket_t sock) override {
        bool ok = false;
        if (s_turnAway) {
            ++m_turnedAway;
            static const char kBusy[] =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)::send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        } else {
            detail::GuardedStream stream(sock, m_limits);
            for (size_t i = 0; i < m_limits.keepAliveRequests; ++i) {
                if (i > 0 && !detail::waitFor(sock, POLLIN, int(m_limits.keepAliveWait.count()))) break;
                stream.armHeaderDeadline();
                bool closed = false;
                ok = process_request(stream, i + 1 == m_limits.keepAliveRequests, closed,
                                     [&stream](httplib::Request& req) {
                                         stream.disarm();
                                         // Several ranges of one file are answered with the whole
                                         // file: each range is a copy, and their count is the
                                         // client's to choose.
                                         if (req.ranges.size() > 1) req.ranges.clear();
                                     });
                if (!ok || closed) break;
            }
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    ServerLimits m_limits;
    std::atomic<size_t> m_turnedAway{0};
    static inline thread_local bool s_turnAway = false;
};

}  // namespace lianzi::serve
