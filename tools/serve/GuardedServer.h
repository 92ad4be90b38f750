#pragma once
// An httplib::Server that a slow or greedy client cannot hold hostage. cpp-httplib's own limits
// are per read: a client sending a header byte every two seconds kept a connection (and a worker
// thread) for as long as it liked, and forty such clients held every other request for 43 s. Here
// each request's line and headers must arrive within a deadline, a request body within one of its
// own, and a response must keep being read at a least rate; a fixed set of threads serves a bounded
// number of connections, each client address may hold only a few of them, and a share of the
// threads is kept for clients that have nothing else being served (300 reconnecting slow clients
// from one address had every other client answered 503). Connections beyond the limits are
// answered 503 at once. A request for several byte ranges is served whole (2,600 ranges of a 66 KB
// picture drew 174 MB). Linux sockets only.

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
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lianzi::serve {

struct ServerLimits {
    std::chrono::milliseconds headerTime{10000};    // request line and headers, from their first wait
    std::chrono::milliseconds bodyTime{5000};       // a request's body, from the end of its headers
    std::chrono::milliseconds ioTimeout{10000};     // any one read or write
    std::chrono::milliseconds keepAliveWait{5000};  // for the next request on a connection
    // A response may take writeGrace plus one second for every minWriteRate bytes written so far:
    // a reader that takes a trickle of a large file is cut off.
    std::chrono::milliseconds writeGrace{5000};
    size_t minWriteRate = 64 * 1024;
    size_t maxBodyBytes = 64 * 1024;  // a longer request body is refused (413) before it is read
    size_t keepAliveRequests = 20;    // requests per connection
    size_t threads = 64;              // connections served at once (at least 1)
    size_t waiting = 256;             // accepted connections waiting for a thread
    // Of one client address: connections served at once, and waiting.
    size_t perClient = 8;
    size_t perClientWaiting = 32;
    // Threads that only a client with no other connection being served may take.
    size_t keptForNewClients = 16;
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

    // Reads end at `length` from now (the headers', then the body's deadline).
    void armReadDeadline(std::chrono::milliseconds length) {
        m_deadline = std::chrono::steady_clock::now() + length;
        m_armed = true;
        m_writing = false;
    }

    bool is_readable() const override {
        if (m_armed && std::chrono::steady_clock::now() >= m_deadline) return false;
        return waitFor(m_fd, POLLIN, readWait());
    }
    bool is_writable() const override {
        if (!m_writing) {
            // The response starts: its clock starts with it.
            m_writing = true;
            m_writeStart = std::chrono::steady_clock::now();
            m_written = 0;
        }
        const auto allowed =
            m_limits.writeGrace +
            std::chrono::milliseconds(m_limits.minWriteRate ? m_written * 1000 / m_limits.minWriteRate : 0);
        const int ms = msUntil(m_writeStart + allowed, m_limits.ioTimeout);
        return ms > 0 && waitFor(m_fd, POLLOUT, ms);
    }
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
            if (n > 0) m_written += size_t(n);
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
    // The response being written (is_writable is const in httplib's interface).
    mutable bool m_writing = false;
    mutable std::chrono::steady_clock::time_point m_writeStart{};
    mutable size_t m_written = 0;
};

// The connections of every client address, served by a fixed set of threads. httplib hands each
// accepted connection to enqueue(), which runs it at once on the accepting thread: that only sorts
// the connection here (admit) or turns it away, so a flood of connections costs the others nothing.
class ClientQueue : public httplib::TaskQueue {
public:
    ClientQueue(const ServerLimits& limits, std::function<void(int fd)> serve)
        : m_limits(limits), m_serve(std::move(serve)) {
        for (size_t i = 0; i < m_limits.threads; ++i) m_threads.emplace_back([this] { work(); });
    }
    void enqueue(std::function<void()> fn) override { fn(); }

    // False when the client holds its share of connections already or when every place is taken:
    // the caller turns the connection away.
    bool admit(int fd, const std::string& client) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping || m_waiting.size() >= m_limits.waiting) return false;
        Client& c = m_clients[client];
        if (c.waiting >= m_limits.perClientWaiting) return false;
        ++c.waiting;
        m_waiting.push_back({fd, client});
        m_wake.notify_all();
        return true;
    }

    void shutdown() override {
        std::deque<Job> left;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            left.swap(m_waiting);
        }
        m_wake.notify_all();
        for (auto& t : m_threads) t.join();
        for (const Job& job : left) {
            ::shutdown(job.fd, SHUT_RDWR);
            ::close(job.fd);
        }
    }

private:
    struct Job {
        int fd;
        std::string client;
    };
    struct Client {
        size_t served = 0;
        size_t waiting = 0;
    };

    // The next connection a free thread may take: the first of a client with nothing being
    // served; else, while more threads are free than those kept for new clients, the first of a
    // client below its share.
    bool take(Job& job) {
        if (m_busy >= m_limits.threads) return false;
        // At most a quarter of the threads are kept, so a small server still serves.
        const size_t kept = std::min(m_limits.keptForNewClients, m_limits.threads / 4);
        const bool shareFree = m_limits.threads - m_busy > kept;
        auto pick = m_waiting.end();
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            const size_t served = m_clients[it->client].served;
            if (served == 0) {
                pick = it;
                break;
            }
            if (pick == m_waiting.end() && shareFree && served < m_limits.perClient) pick = it;
        }
        if (pick == m_waiting.end()) return false;
        job = std::move(*pick);
        m_waiting.erase(pick);
        Client& c = m_clients[job.client];
        --c.waiting;
        ++c.served;
        ++m_busy;
        return true;
    }

    void work() {
        for (;;) {
            Job job;
            bool taken = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || (taken = take(job)); });
                if (!taken) return;
            }
            m_serve(job.fd);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_busy;
                Client& c = m_clients[job.client];
                --c.served;
                if (c.served + c.waiting == 0) m_clients.erase(job.client);
            }
            // A thread freed, or a client with nothing served any more: someone may start.
            m_wake.notify_all();
        }
    }

    const ServerLimits& m_limits;
    std::function<void(int fd)> m_serve;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_waiting;
    std::map<std::string, Client> m_clients;
    size_t m_busy = 0;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

}  // namespace detail

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ServerLimits limits = {}) : m_limits(limits) {
        m_limits.threads = std::max<size_t>(m_limits.threads, 1);
        set_payload_max_length(m_limits.maxBodyBytes);
        new_task_queue = [this] {
            // httplib listens with a backlog of 5: under a flood of connections the kernel drops
            // the others' first packet, which costs them a second before it is sent again.
            if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
            auto* queue = new detail::ClientQueue(m_limits, [this](int fd) { serveConnection(fd); });
            m_queue = queue;
            return queue;
        };
    }

    // Connections turned away since the start (tests).
    size_t turnedAway() const { return m_turnedAway; }

private:
    // On the accepting thread, through ClientQueue::enqueue: a place for the connection, or a 503.
    bool process_and_close_socket(socket_t sock) override {
        std::string client;
        int port = 0;
        detail::addressOf(sock, true, client, port);
        if (m_queue && m_queue->admit(sock, client)) return true;
        ++m_turnedAway;
        static const char kBusy[] =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)::send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return false;
    }

    // On a thread of the queue.
    void serveConnection(int sock) {
        // The kernel's send buffer grows to megabytes on its own, which a slow reader would be
        // counted as having read: kept small, the least rate applies to what the client took.
        const int sendBuffer = 128 * 1024;
        ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        detail::GuardedStream stream(sock, m_limits);
        for (size_t i = 0; i < m_limits.keepAliveRequests; ++i) {
            if (i > 0 && !detail::waitFor(sock, POLLIN, int(m_limits.keepAliveWait.count()))) break;
            stream.armReadDeadline(m_limits.headerTime);
            bool closed = false;
            bool withBody = false;
            const bool ok = process_request(stream, i + 1 == m_limits.keepAliveRequests, closed,
                                            [this, &stream, &withBody](httplib::Request& req) {
                                                // The headers are in; a body has a deadline of its own.
                                                stream.armReadDeadline(m_limits.bodyTime);
                                                // Nothing here takes a body: after one (read whole,
                                                // cut at its deadline or refused as too long) the
                                                // connection ends rather than read what is left of
                                                // it as the next request.
                                                withBody =
                                                    req.has_header("Transfer-Encoding") ||
                                                    req.get_header_value<uint64_t>("Content-Length") > 0;
                                                // Several ranges of one file are answered with the
                                                // whole file: each range is a copy, and their count
                                                // is the client's to choose.
                                                if (req.ranges.size() > 1) req.ranges.clear();
                                            });
            if (!ok || closed || withBody) break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }

    ServerLimits m_limits;
    detail::ClientQueue* m_queue = nullptr;  // httplib's, while it listens
    std::atomic<size_t> m_turnedAway{0};
};

}  // namespace lianzi::serve
