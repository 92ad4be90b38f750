// tools/serve under hostile clients: many byte ranges in one request, a Host header that would land
// in the documents it rewrites, and clients that send their headers a byte at a time or flood it
// with connections.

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

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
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
