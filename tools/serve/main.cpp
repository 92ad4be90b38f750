// lianzi-serve: the maker's server for local runs. Serves the folder server/ (the version document, the
// store page, the app center's lists and pictures) on 127.0.0.1.
//   lianzi-serve [--root DIR] [--port PORT] [--host ADDRESS]
// Defaults: the repository's server/ folder, port 8765 (the build's default LIANZI_SERVER_URL),
// address 127.0.0.1 (only this machine). Logs one line per request to stdout; Ctrl-C ends it.
// Slow and greedy clients are bounded (GuardedServer.h): headers within 10 s, at most 64
// connections served and 64 waiting, one byte range per request.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/serve/GuardedServer.h"
#include "tools/serve/ServeFolder.h"

#ifndef LIANZI_SERVER_ROOT
#define LIANZI_SERVER_ROOT "server"
#endif

int main(int argc, char** argv) {
    std::string root = LIANZI_SERVER_ROOT, host = "127.0.0.1";
    int port = 8765;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end || value < 1 || value > 65535) {
                std::cerr << "lianzi-serve: not a port: " << argv[i] << "\n";
                return 2;
            }
            port = int(value);
        } else if (arg == "--host" && i + 1 < argc) {
            host = argv[++i];
        } else {
            std::cerr << "usage: lianzi-serve [--root DIR] [--port PORT] [--host ADDRESS]\n";
            return 2;
        }
    }
    if (lianzi::serve::resolveUnder(root, "/tarvel/qiaolumen/version.json").empty()) {
        std::cerr << "lianzi-serve: " << root << " holds no tarvel/qiaolumen/version.json\n";
        return 1;
    }
    lianzi::serve::GuardedServer server;
    lianzi::serve::serveFolder(server, root, [](const std::string& line) { std::cout << line << std::endl; });
    if (!server.bind_to_port(host.c_str(), port)) {
        std::cerr << "lianzi-serve: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "lianzi-serve: serving " << root << " on http://" << host << ":" << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
