// lianzi-serve: the maker's server for local runs. Serves the folder server/ (the version document, the
// store page, the app center's lists and pictures) on 127.0.0.1.
//   lianzi-serve [--root DIR] [--port PORT] [--host ADDRESS] [--web DIR]
// Defaults: the repository's server/ folder, port 8765 (the build's default LIANZI_SERVER_URL),
// address 127.0.0.1 (only this machine). --web also serves the browser build in DIR at "/". Logs one
// line per request to stdout; Ctrl-C ends it. Slow and greedy clients are bounded (GuardedServer.h):
// headers within 10 s and a body within 5 s of them, responses read at 64 KB/s at the least, at
// most 64 connections served and 256 waiting, of one client address 8 served and 32 waiting, 16
// threads kept for clients that have nothing else served, one byte range per request.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/serve/GuardedServer.h"
#include "tools/serve/ServeFolder.h"
#include "tools/serve/ServeWebBuild.h"

#ifndef LIANZI_SERVER_ROOT
#define LIANZI_SERVER_ROOT "server"
#endif

int main(int argc, char** argv) {
    std::string root = LIANZI_SERVER_ROOT, host = "127.0.0.1", web;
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
        } else if (arg == "--web" && i + 1 < argc) {
            web = argv[++i];
        } else {
            std::cerr << "usage: lianzi-serve [--root DIR] [--port PORT] [--host ADDRESS] [--web DIR]\n";
            return 2;
        }
    }
    if (lianzi::serve::resolveUnder(root, "/tarvel/qiaolumen/version.json").empty()) {
        std::cerr << "lianzi-serve: " << root << " holds no tarvel/qiaolumen/version.json\n";
        return 1;
    }
    lianzi::serve::GuardedServer server;
    lianzi::serve::serveFolder(server, root, [](const std::string& line) { std::cout << line << std::endl; });
    if (!web.empty() && !lianzi::serve::serveWebBuild(server, web)) {
        std::cerr << "lianzi-serve: " << web << " holds no browser build (scripts/web makes it)\n";
        return 1;
    }
    if (!server.bind_to_port(host.c_str(), port)) {
        std::cerr << "lianzi-serve: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "lianzi-serve: serving " << root << (web.empty() ? "" : " and the browser build " + web)
              << " on http://" << host << ":" << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
