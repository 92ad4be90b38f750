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
    // A GET with these headers, the body as sent (not decompressed).
    httplib::Result get(const std::string& path, const httplib::Headers& headers) {
        httplib::Client client("127.0.0.1", m_server.port());
        client.set_decompress(false);
        return client.Get(path.c_str(), headers);
    }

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

// The build as scripts/web leaves it: the page and the program's folder, each file beside its
// brotli and gzip copies (here short stand-ins that tell the three apart).
class ServeWebBuildCopies : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(web / "v0123456789ab");
        for (const std::string name : {"index.html", "v0123456789ab/index.wasm"}) {
            writeFile(web / name, "plain " + name);
            writeFile(web / (name + ".br"), "brotli " + name);
            writeFile(web / (name + ".gz"), "gzip " + name);
        }
        writeFile(web / "v0123456789ab/start.js", "plain start.js");  // no compressed copies
        std::filesystem::create_directory(web / "vNOTAHASH");
        writeFile(web / "vNOTAHASH/a.js", "a");
    }
    TempDir web;
};

TEST_F(ServeWebBuildCopies, TheCopyTheClientTakesWithItsEncoding) {
    WebBuildServer server(lianzi::test::makerServerRoot(), web.path());
    ASSERT_TRUE(server.mounted());
    struct Case {
        const char* path;
        const char* accept;  // nullptr: no Accept-Encoding at all
        const char* encoding;
        const char* body;
    } cases[] = {
        {"/v0123456789ab/index.wasm", "gzip, deflate, br", "br", "brotli"},
        {"/v0123456789ab/index.wasm", "gzip", "gzip", "gzip"},
        {"/v0123456789ab/index.wasm", "br;q=0, gzip;q=0.5", "gzip", "gzip"},
        {"/v0123456789ab/index.wasm", "*", "br", "brotli"},
        {"/v0123456789ab/index.wasm", "*, br;q=0", "gzip", "gzip"},
        {"/v0123456789ab/index.wasm", "identity", "", "plain"},
        {"/v0123456789ab/index.wasm", nullptr, "", "plain"},
        {"/", "BR", "br", "brotli"},
        {"/v0123456789ab/start.js", "br, gzip", "", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with " + (c.accept ? c.accept : "nothing"));
        httplib::Headers headers;
        if (c.accept) headers.emplace("Accept-Encoding", c.accept);
        auto res = server.get(c.path, headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.encoding);
        EXPECT_EQ(res->body.rfind(c.body, 0), 0u) << res->body;
        // The type is the file's, whatever the encoding.
        EXPECT_EQ(res->get_header_value("Content-Type"),
                  std::string(c.path).find(".wasm") != std::string::npos ? "application/wasm"
                  : std::string(c.path) == "/"                           ? "text/html; charset=utf-8"
                                                                         : "text/javascript");
        // Caches must keep the copies apart where there are copies.
        EXPECT_EQ(res->get_header_value("Vary"),
                  std::string(c.path).find("start.js") != std::string::npos ? "" : "Accept-Encoding");
        EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
    }
}

TEST_F(ServeWebBuildCopies, ValidatorsAndHowLongACopyMayBeKept) {
    WebBuildServer server(lianzi::test::makerServerRoot(), web.path());
    ASSERT_TRUE(server.mounted());
    const struct {
        const char* path;
        const char* cacheControl;
    } cases[] = {
        {"/v0123456789ab/index.wasm", "public, max-age=31536000, immutable"},
        {"/v0123456789ab/start.js", "public, max-age=31536000, immutable"},
        {"/index.html", "no-cache"},
        {"/", "no-cache"},
        {"/vNOTAHASH/a.js", "no-cache"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto first = server.get(c.path, {{"Accept-Encoding", "br"}});
        ASSERT_TRUE(first);
        EXPECT_EQ(first->get_header_value("Cache-Control"), c.cacheControl);
        const std::string etag = first->get_header_value("ETag");
        ASSERT_FALSE(etag.empty());
        auto again =
            server.get(c.path, {{"Accept-Encoding", "br"}, {"If-None-Match", "\"other\", W/" + etag}});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304);
        EXPECT_TRUE(again->body.empty());
        auto stale = server.get(c.path, {{"Accept-Encoding", "br"}, {"If-None-Match", "\"other\""}});
        ASSERT_TRUE(stale);
        EXPECT_EQ(stale->status, 200);
    }
    // Each copy has a tag of its own: a gzip copy's tag does not stand for the brotli copy.
    auto br = server.get("/index.html", {{"Accept-Encoding", "br"}});
    auto gz = server.get("/index.html", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(br && gz);
    EXPECT_NE(br->get_header_value("ETag"), gz->get_header_value("ETag"));
    auto crossed = server.get("/index.html",
                              {{"Accept-Encoding", "br"}, {"If-None-Match", gz->get_header_value("ETag")}});
    ASSERT_TRUE(crossed);
    EXPECT_EQ(crossed->status, 200);
    EXPECT_EQ(crossed->body.rfind("brotli", 0), 0u);
    // A changed file has a new tag: the old one no longer stands for it.
    auto old = server.get("/index.html", {});
    ASSERT_TRUE(old);
    writeFile(web / "index.html", "plain index.html, changed and longer");
    auto changed = server.get("/index.html", {{"If-None-Match", old->get_header_value("ETag")}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, "plain index.html, changed and longer");
}
