// What the local server hands out of its folder: regular files inside it only (not through a link
// to a sibling folder whose name starts with the folder's own, not a FIFO, which would hold the
// request), and documents rewritten only up to their size bound.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/ServerThread.h"
#include "tests/support/TempDir.h"
#include "tools/serve/GuardedServer.h"
#include "tools/serve/ServeFolder.h"

namespace fs = std::filesystem;
using lianzi::serve::kMaxRewrittenBytes;
using lianzi::serve::resolveUnder;

namespace {

class ServeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path() + "/site";
        fs::create_directories(root + "/docs");
        fs::create_directories(folder.path() + "/site-private");
        std::ofstream(root + "/docs/a.json") << "{}";
        std::ofstream(folder.path() + "/site-private/secret.txt") << "secret";
        std::ofstream(folder.path() + "/outside.txt") << "outside";
    }
    TempDir folder;
    std::string root;
};

TEST_F(ServeFolderTest, OnlyRegularFilesInsideTheFolderAreServed) {
    fs::create_symlink("../site-private", root + "/private");
    fs::create_symlink(folder.path() + "/site-private/secret.txt", root + "/secret.txt");
    fs::create_symlink("docs/a.json", root + "/inside-link.json");
    ASSERT_EQ(::mkfifo((root + "/pipe.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root + "/docs/index.html").c_str(), 0600), 0);
    const struct {
        const char* request;
        bool served;
    } cases[] = {
        {"/docs/a.json", true},
        {"/inside-link.json", true},
        {"/private/secret.txt", false},  // a sibling whose name starts with the folder's
        {"/secret.txt", false},
        {"/../outside.txt", false},
        {"/pipe.json", false},
        {"/docs/", false},  // its index.html is a FIFO
        {"/docs", false},
        {"/nothing.json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(!resolveUnder(root, c.request).empty(), c.served) << resolveUnder(root, c.request);
    }
}

// A document is read whole to be rewritten: up to the bound it is, one byte more is refused.
TEST_F(ServeFolderTest, DocumentsAreRewrittenUpToTheirSizeBoundAndRefusedPastIt) {
    const std::string base = lianzi::serve::kDocumentBase;
    const auto document = [&](size_t bytes) {
        std::string text = "{\"u\": \"" + base + "\", \"pad\": \"";
        text += std::string(bytes - text.size() - 2, 'x');
        return text + "\"}";
    };
    std::ofstream(root + "/at.json") << document(size_t(kMaxRewrittenBytes));
    std::ofstream(root + "/over.json") << document(size_t(kMaxRewrittenBytes) + 1);
    ASSERT_EQ(fs::file_size(root + "/over.json"), kMaxRewrittenBytes + 1);

    lianzi::serve::GuardedServer server;
    lianzi::serve::serveFolder(server, root);
    lianzi::test::ServerThread running(server);
    httplib::Client client("127.0.0.1", running.port());
    const auto at = client.Get("/at.json");
    ASSERT_TRUE(at);
    EXPECT_EQ(at->status, 200);
    EXPECT_EQ(at->body.find(base), std::string::npos) << "rewritten to the address asked";
    EXPECT_NE(at->body.find("http://127.0.0.1:" + std::to_string(running.port())), std::string::npos);
    const auto over = client.Get("/over.json");
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 500);
}

}  // namespace
