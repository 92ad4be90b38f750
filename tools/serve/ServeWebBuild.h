#pragma once
// Serves the browser build (build-web/: index.html, the program's .js, .wasm and resources package)
// at "/" beside the maker's documents, which keep their own handler: a request the build has no
// file for goes on to it. Every answer of the server then carries the cross-origin isolation
// headers the page's threads need (shared memory), which also keep other sites from embedding it.

#include <httplib.h>

#include <filesystem>
#include <string>

namespace lianzi::serve {

inline bool serveWebBuild(httplib::Server& server, const std::string& dir) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(dir) / "index.html", ec)) return false;
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    server.set_file_extension_and_mimetype_mapping("js", "text/javascript");
    server.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
    server.set_default_headers({{"Cross-Origin-Opener-Policy", "same-origin"},
                                {"Cross-Origin-Embedder-Policy", "require-corp"},
                                {"Cross-Origin-Resource-Policy", "same-origin"}});
    return server.set_mount_point("/", dir);
}

}  // namespace lianzi::serve
