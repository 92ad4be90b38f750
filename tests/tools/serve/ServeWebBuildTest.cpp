// The local server with the browser build mounted at "/": the page and its program come from the
// build folder with the types and cross-origin isolation headers a browser needs for threads, and
// the maker's documents are still answered beside them.

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <string>

#include "tests/support/LocalRuns.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TempDir.h"
#include "tools/serve/ServeFolder.h"
#include "tools/serve/ServeWebBuild.h"

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// tools/serve's handlers with the browser build mounted, on the tests' server.
class WebBuildServer {
public:
    WebBuildServer(const std::string& documents, const std::string& web)
        : m_server([this, documents, web](httplib::Server& server) {
              lianzi::serve::serveFolder(server, documents);
              m_mounted = lianzi::serve::serveWebBuild(server, web);
          }) {}
    bool mounted() const { return m_mounted; }
    httplib::Result get(const std::string& path) { return m_server.get(path); }

private:
    bool m_mounted = false;  // before the server, which sets it as it starts
    lianzi::test::LocalServer m_server;
};

}  // namespace

TEST(ServeWebBuild, ServesThePageWithIsolationHeadersBesideTheDocuments) {
    TempDir web;
    writeFile(web / "index.html", "<!doctype html><title>page</title>");
    writeFile(web / "index.wasm", std::string("\0asm\1\0\0\0", 8));
    writeFile(web / "index.js", "var Module;");
    WebBuildServer server(lianzi::test::makerServerRoot(), web.path());
    ASSERT_TRUE(server.mounted());

    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/", "text/html"},
        {"/index.html", "text/html"},
        {"/index.wasm", "application/wasm"},  // browsers compile streamed wasm only with this type
        {"/index.js", "text/javascript"},
        {"/tarvel/qiaolumen/version.json", "application/json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = server.get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type").rfind(c.type, 0), 0u)
            << res->get_header_value("Content-Type");
        // Shared memory (the page's threads) needs both; every answer carries them.
        EXPECT_EQ(res->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
        EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
    }
    auto wasm = server.get("/index.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->body.size(), 8u);
}

TEST(ServeWebBuild, NothingOutsideTheBuildFolderAndNoMountWithoutAPage) {
    TempDir parent;
    std::filesystem::create_directory(parent / "web");
    writeFile(parent / "secret.txt", "private");
    {
        WebBuildServer server(lianzi::test::makerServerRoot(), parent / "web");
        EXPECT_FALSE(server.mounted()) << "a folder without index.html is not a browser build";
    }
    writeFile(parent / "web/index.html", "page");
    WebBuildServer server(lianzi::test::makerServerRoot(), parent / "web");
    ASSERT_TRUE(server.mounted());
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt"}) {
        SCOPED_TRACE(path);
        auto res = server.get(path);
        ASSERT_TRUE(res);
        EXPECT_NE(res->status, 200);
        EXPECT_EQ(res->body.find("private"), std::string::npos);
    }
}
