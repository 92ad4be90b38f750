// tools/serve under hostile clients: many byte ranges in one request, a Host header that would land
// in the documents it rewrites, clients that send their headers a byte at a time or flood it with
// connections, and one address that floods it with slow connections of every kind while another
// asks for a document.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ServerThread.h"
#include "tests/support/TempDir.h"
#include "tools/serve/GuardedServer.h"
#include "tools/serve/ServeFolder.h"

using namespace std::chrono_literals;
using lianzi::serve::GuardedServer;
using lianzi::serve::ServerLimits;
using lianzi::test::ServerThread;

namespace {

// The server under test on the tests' thread and port (its own limits, no test routes).
class Served {
public:
    explicit Served(ServerLimits limits = {}) : server(limits) {
        root = folder.path();
        std::string picture(66 * 1024, '\0');
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = char(i * 7 + 3);
        std::ofstream(root + "/banner.png", std::ios::binary) << picture;
        std::ofstream(root + "/doc.json") << "{\"url\": \"http://127.0.0.1:8765/a\"}";
        lianzi::serve::serveFolder(server, root);
        running = std::make_unique<ServerThread>(server);
        port = running->port();
    }
    TempDir folder;
    GuardedServer server;
    std::string root;
    int port = 0;
    std::unique_ptr<ServerThread> running;  // last: it stops before the server goes
};

// A connection to 127.0.0.1:port, from `from` (another loopback address stands for another
// client) when given; with a receive buffer that small when `receiveBuffer` is set (before the
// connection, so the window the server sees is small too).
int connectTo(int port, const char* from = nullptr, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (from) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the server sends until it closes (`closed` true), or until `limit` passes.
std::string readAll(int fd, std::chrono::milliseconds limit, bool* closed = nullptr) {
    std::string out;
    if (closed) *closed = false;
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (closed) *closed = true;
            break;
        }
        out.append(buffer, size_t(n));
    }
    return out;
}

// One GET of `path` from the address `from`: the status (0 when none came within `limit`) and how
// long the whole answer took.
struct Answer {
    int status = 0;
    size_t bytes = 0;
    std::chrono::milliseconds took{0};
};
Answer getFrom(const char* from, int port, const std::string& path, std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    Answer answer;
    const int fd = connectTo(port, from);
    if (fd < 0) return answer;
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    bool closed = false;
    const std::string text = readAll(fd, limit, &closed);
    ::close(fd);
    answer.took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (closed && text.rfind("HTTP/1.1 ", 0) == 0) answer.status = std::atoi(text.c_str() + 9);
    answer.bytes = text.size();
    return answer;
}

// Many connections from 127.0.0.1 on a thread of their own, each sending `opening` at connect and
// then one byte of `drip` every tick, and reading at most `readPerTick` bytes a tick; one that the
// server closes is opened again at once.
class Attack {
public:
    Attack(int port, int connections, std::string opening, std::string drip, size_t readPerTick)
        : m_port(port), m_opening(std::move(opening)), m_drip(std::move(drip)), m_read(readPerTick) {
        m_fds.assign(size_t(connections), -1);
        m_sent.assign(size_t(connections), 0);
        m_thread = std::thread([this] { run(); });
    }
    ~Attack() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_fds)
            if (fd >= 0) ::close(fd);
    }
    int reconnects() const { return m_reconnects; }

private:
    void open(size_t i) {
        if (m_fds[i] >= 0) {
            ::close(m_fds[i]);
            ++m_reconnects;
        }
        // A small window: a slow reader holds the server's writes, not the kernel's buffers.
        m_fds[i] = connectTo(m_port, nullptr, 4096);
        m_sent[i] = 0;
        if (m_fds[i] < 0) return;
        if (!m_opening.empty()) (void)::send(m_fds[i], m_opening.data(), m_opening.size(), MSG_NOSIGNAL);
    }
    void run() {
        for (size_t i = 0; i < m_fds.size(); ++i) open(i);
        std::vector<char> buffer(std::max<size_t>(m_read, 1));
        while (!m_stop) {
            for (size_t i = 0; i < m_fds.size() && !m_stop; ++i) {
                if (m_fds[i] < 0) {
                    open(i);
                    continue;
                }
                if (!m_drip.empty()) {
                    (void)::send(m_fds[i], m_drip.data() + m_sent[i] % m_drip.size(), 1, MSG_NOSIGNAL);
                    ++m_sent[i];
                }
                pollfd p{m_fds[i], POLLIN, 0};
                if (::poll(&p, 1, 0) > 0) {
                    const ssize_t n = ::recv(m_fds[i], buffer.data(), m_read ? m_read : 1, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN)) open(i);
                }
            }
            std::this_thread::sleep_for(100ms);
        }
    }

    int m_port;
    std::string m_opening, m_drip;
    size_t m_read;
    std::vector<int> m_fds;
    std::vector<size_t> m_sent;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_reconnects{0};
    std::thread m_thread;
};

}  // namespace

TEST(GuardedServer, ManyRangesGetTheWholeFileOnceAndOneRangeGetsThatRange) {
    Served s;
    httplib::Client client("127.0.0.1", s.port);
    // 1,900 ranges in a 7.6 KB header: the whole file each, were they served.
    std::string ranges = "bytes=0-";
    for (int i = 0; i < 1900; ++i) ranges += ",0-";
    auto many = client.Get("/banner.png", {{"Range", ranges}});
    ASSERT_TRUE(many);
    EXPECT_EQ(many->status, 200);
    EXPECT_EQ(many->body.size(), 66u * 1024) << "not 1,900 copies";

    auto one = client.Get("/banner.png", {{"Range", "bytes=100-199"}});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->status, 206);
    ASSERT_EQ(one->body.size(), 100u);
    EXPECT_EQ(one->body[0], char(100 * 7 + 3));
}

TEST(GuardedServer, OnlyAPlainHostIsPastedIntoDocuments) {
    Served s;
    const struct {
        const char* host;
        int status;
    } cases[] = {
        {"localhost:9000", 200},
        {"lianzi.example-1.org", 200},
        {"evil\"}, {\"x\": \"y", 400},
        {"a.org/path", 400},
        {"a.org:80x", 400},
        {"a.org:123456", 400},
        {"<script>", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        httplib::Client client("127.0.0.1", s.port);
        auto res = client.Get("/doc.json", {{"Host", c.host}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status == 200) EXPECT_EQ(res->body, std::string("{\"url\": \"http://") + c.host + "/a\"}");
    }
}

TEST(GuardedServer, ClientsSendingHeadersAByteAtATimeAreCutOffAndHoldNoOtherRequest) {
    ServerLimits limits;
    limits.headerTime = 1000ms;
    limits.threads = 8;
    limits.waiting = 8;
    // All from one address, the asking client too: only the header deadline frees the threads.
    limits.perClient = 8;
    limits.perClientWaiting = 8;
    Served s(limits);
    std::atomic<bool> stop{false};
    std::vector<int> slow;
    for (int i = 0; i < 12; ++i) slow.push_back(connectTo(s.port));
    // A byte every 300 ms: each read is quick, the headers never end.
    std::thread dripping([&] {
        const char request[] = "GET /doc.json HTTP/1.1\r\nX-Pad: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
        for (size_t i = 0; i + 1 < sizeof request && !stop; ++i) {
            for (int fd : slow) (void)::send(fd, request + i, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(300ms);
        }
    });
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    httplib::Client client("127.0.0.1", s.port);
    auto res = client.Get("/doc.json");
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Generous: the slow clients are cut after 1 s; without the deadline this waits as long as they drip.
    EXPECT_LT(waited, 5s);
    for (int fd : slow) {
        const std::string answer = readAll(fd, 5000ms);
        EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 503", 0) == 0 ||
                    answer.rfind("HTTP/1.1 400", 0) == 0)
            << answer;
    }
    stop = true;
    dripping.join();
    for (int fd : slow) ::close(fd);
}

TEST(GuardedServer, ConnectionsBeyondThreadsAndQueueAreTurnedAwayAtOnce) {
    ServerLimits limits;
    limits.headerTime = 3000ms;
    limits.threads = 2;
    limits.waiting = 2;
    Served s(limits);
    std::vector<int> idle;
    for (int i = 0; i < 10; ++i) idle.push_back(connectTo(s.port));
    std::this_thread::sleep_for(300ms);
    EXPECT_GE(s.server.turnedAway(), 5u);
    int busy = 0;
    for (int fd : idle) {
        const std::string answer = readAll(fd, 100ms);
        if (answer.rfind("HTTP/1.1 503", 0) == 0) ++busy;
    }
    EXPECT_GE(busy, 5);
    for (int fd : idle) ::close(fd);
    // Once they are gone (the server notices within moments), requests are served again.
    int status = 0;
    for (int attempt = 0; attempt < 30 && status != 200; ++attempt) {
        std::this_thread::sleep_for(100ms);
        httplib::Client client("127.0.0.1", s.port);
        auto res = client.Get("/doc.json");
        status = res ? res->status : 0;
    }
    EXPECT_EQ(status, 200);
}

TEST(GuardedServer, OneAddressFloodingItWithSlowConnectionsHoldsNoOtherClientsRequest) {
    Served s;  // the limits lianzi-serve runs with
    std::string big(3 << 20, 'b');
    std::ofstream(s.root + "/big.bin", std::ios::binary) << big;
    const std::string header = "GET /doc.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ";
    const struct {
        const char* name;
        int connections;
        std::string opening, drip;
        size_t readPerTick;
    } attacks[] = {
        {"connections that say nothing", 300, "", "", 1},
        {"headers a byte at a time, reconnecting", 300, header.substr(0, 10), header.substr(10) + "aaaaaaaa",
         1},
        {"bodies a byte at a time", 200,
         "POST /doc.json HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 60000\r\n\r\n", "x", 1},
        {"a 3 MB file read a trickle at a time", 200, "GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "",
         64},
    };
    for (const auto& a : attacks) {
        SCOPED_TRACE(a.name);
        Attack attack(s.port, a.connections, a.opening, a.drip, a.readPerTick);
        std::this_thread::sleep_for(1500ms);  // every connection of the flood is open and held
        for (int i = 0; i < 5; ++i) {
            const Answer answer = getFrom("127.0.0.2", s.port, "/doc.json", 5000ms);
            // Before, the answer was a 503 or none at all within 5 s. How quick it is (the goal is
            // under a second) is recorded, not judged: a loaded machine or a sanitizer slows it.
            EXPECT_EQ(answer.status, 200) << "request " << i;
            RecordProperty(std::string("ms_") + std::to_string(&a - attacks) + "_" + std::to_string(i),
                           int(answer.took.count()));
        }
    }
}

TEST(GuardedServer, OneAddressGetsItsShareOfThreadsAndItsSlowBodiesAndReadersTheirOwnDeadlines) {
    ServerLimits limits;
    limits.threads = 8;
    limits.perClient = 2;
    limits.perClientWaiting = 2;
    limits.keptForNewClients = 2;
    limits.bodyTime = 500ms;
    limits.writeGrace = 500ms;
    limits.minWriteRate = 64 * 1024;
    Served s(limits);
    std::ofstream(s.root + "/big.bin", std::ios::binary) << std::string(3 << 20, 'b');

    // Two served and two waiting from one address; the fifth is turned away at once, while
    // another address is served.
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(connectTo(s.port));
        std::this_thread::sleep_for(50ms);  // the first two are taken by threads before the next
    }
    std::this_thread::sleep_for(200ms);
    const int fifth = connectTo(s.port);
    const std::string turnedAway = readAll(fifth, 1000ms);
    EXPECT_EQ(turnedAway.rfind("HTTP/1.1 503", 0), 0u) << turnedAway << " " << s.server.turnedAway();
    ::close(fifth);
    EXPECT_EQ(getFrom("127.0.0.2", s.port, "/doc.json", 2000ms).status, 200);
    for (int fd : held) ::close(fd);

    // A body that trickles ends at its own deadline, long before the header deadline (10 s).
    const int body = connectTo(s.port, "127.0.0.3");
    const std::string post = "POST /doc.json HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n";
    (void)::send(body, post.data(), post.size(), MSG_NOSIGNAL);
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() - start < 5s) {
        (void)::send(body, "x", 1, MSG_NOSIGNAL);
        readAll(body, 100ms, &closed);
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    ::close(body);

    // A stated body above the limit is refused before it is read.
    const int large = connectTo(s.port, "127.0.0.3");
    const std::string huge =
        "POST /doc.json HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000\r\n\r\n";
    (void)::send(large, huge.data(), huge.size(), MSG_NOSIGNAL);
    EXPECT_EQ(readAll(large, 2000ms).rfind("HTTP/1.1 413", 0), 0u);
    ::close(large);

    // A reader taking 1 KB every 100 ms (10 KB/s) of a 3 MB file is cut off once the response
    // falls behind 64 KB/s: reading the rest at full speed after 4 s gives less than the file. A
    // reader at full speed from the start gets all of it.
    const int reader = connectTo(s.port, "127.0.0.4", 4096);
    const std::string get = "GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)::send(reader, get.data(), get.size(), MSG_NOSIGNAL);
    size_t got = 0;
    char buffer[1024];
    const auto readStart = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - readStart < 4s) {
        const ssize_t n = ::recv(reader, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got += size_t(n);
        std::this_thread::sleep_for(100ms);
    }
    closed = false;
    got += readAll(reader, 10000ms, &closed).size();
    ::close(reader);
    EXPECT_TRUE(closed);
    EXPECT_LT(got, size_t(3) << 20);
    const Answer whole = getFrom("127.0.0.4", s.port, "/big.bin", 5000ms);
    EXPECT_EQ(whole.status, 200);
    EXPECT_GT(whole.bytes, size_t(3) << 20);
}

TEST(GuardedServer, AShareOfThreadsIsKeptForClientsWithNothingServed) {
    // One address may hold all four connections by its own share, but the last thread is kept
    // for another client: it is answered while the four wait for their header deadline.
    ServerLimits limits;
    limits.threads = 4;
    limits.perClient = 4;
    limits.keptForNewClients = 1;
    Served s(limits);
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(connectTo(s.port));
        std::this_thread::sleep_for(50ms);
    }
    const Answer answer = getFrom("127.0.0.2", s.port, "/doc.json", 5000ms);
    EXPECT_EQ(answer.status, 200);
    for (int fd : held) ::close(fd);
}
