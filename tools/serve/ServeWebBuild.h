#pragma once
// Serves the browser build (build-web/: the page index.html with its service worker, manifest and
// icons; the program and its resource packages in v<hash>/) at "/" beside the maker's documents,
// which keep their own handler: a request the build has no file for goes on to it. Every answer of
// the server then carries the cross-origin isolation headers the page's threads need (shared
// memory), which also keep other sites from embedding it.
//
// The build's files are sent as scripts/web compressed them (file.br, file.gz beside the file),
// chosen by the request's Accept-Encoding, brotli first. Each answer has an ETag (the file's
// size and time, per encoding) and is answered 304 to a matching If-None-Match. A file in a
// folder named after its contents (v and 12 hex digits) never changes: it may be kept a year
// unasked ("immutable"); every other file is asked again each time ("no-cache").

#include <httplib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tools/serve/ServeFolder.h"

namespace lianzi::serve {

inline std::string webContentTypeOf(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js") return "text/javascript";
    if (ext == ".wasm") return "application/wasm";  // browsers compile streamed wasm only with this type
    if (ext == ".webmanifest") return "application/manifest+json";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    return "application/octet-stream";
}

inline std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Whether an Accept-Encoding header takes `coding` ("br", "gzip"): named, or "*", without q=0.
inline bool acceptsEncoding(const std::string& header, const std::string& coding) {
    bool named = false, star = false, namedRefused = false, starRefused = false;
    size_t at = 0;
    while (at <= header.size()) {
        size_t end = header.find(',', at);
        if (end == std::string::npos) end = header.size();
        std::string item = header.substr(at, end - at);
        at = end + 1;
        std::string token = trimmed(item.substr(0, item.find(';')));
        for (char& c : token) c = char(std::tolower(static_cast<unsigned char>(c)));
        bool refused = false;
        const size_t q = item.find("q=");
        if (q != std::string::npos) refused = std::strtod(item.c_str() + q + 2, nullptr) <= 0.0;
        if (token == coding) (refused ? namedRefused : named) = true;
        if (token == "*") (refused ? starRefused : star) = true;
    }
    if (namedRefused) return false;
    return named || (star && !starRefused);
}

// True for a request path inside a folder named after its contents: "/v" and 12 hex digits.
inline bool isVersionedPath(const std::string& path) {
    if (path.size() < 15 || path.compare(0, 2, "/v") != 0 || path[14] != '/') return false;
    for (size_t i = 2; i < 14; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(path[i])) ||
            std::isupper(static_cast<unsigned char>(path[i])))
            return false;
    return true;
}

inline std::string etagOf(const std::string& file, const std::string& coding) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return "";
    char text[96];
    std::snprintf(text, sizeof text, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec),
                  coding.empty() ? "" : "-", coding.c_str());
    return text;
}

// Whether If-None-Match names `etag` (weakly or not) or is "*".
inline bool matchesEtag(const std::string& header, const std::string& etag) {
    if (etag.empty()) return false;
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(',', at);
        if (end == std::string::npos) end = header.size();
        std::string tag = trimmed(header.substr(at, end - at));
        at = end + 1;
        if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);
        if (tag == "*" || tag == etag) return true;
    }
    return false;
}

inline bool serveWebBuild(httplib::Server& server, const std::string& dir) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(dir) / "index.html", ec)) return false;
    server.set_default_headers({{"Cross-Origin-Opener-Policy", "same-origin"},
                                {"Cross-Origin-Embedder-Policy", "require-corp"},
                                {"Cross-Origin-Resource-Policy", "same-origin"}});
    server.set_pre_routing_handler([dir](const httplib::Request& req, httplib::Response& res) {
        using R = httplib::Server::HandlerResponse;
        if (req.method != "GET" && req.method != "HEAD") return R::Unhandled;
        const std::string host = req.get_header_value("Host");
        if (!host.empty() && !isPlainHost(host)) return R::Unhandled;  // the documents' handler answers 400
        const std::string file = resolveUnder(dir, req.path);
        if (file.empty()) return R::Unhandled;
        std::error_code ec;
        // The copy to send: brotli, gzip or the file itself.
        const std::string accepted = req.get_header_value("Accept-Encoding");
        std::string coding, sent = file;
        bool variants = false;
        for (const char* c : {"br", "gzip"}) {
            const std::string candidate = file + (std::string(c) == "br" ? ".br" : ".gz");
            if (!std::filesystem::is_regular_file(candidate, ec)) continue;
            variants = true;
            if (coding.empty() && acceptsEncoding(accepted, c)) {
                coding = c;
                sent = candidate;
            }
        }
        const std::uintmax_t size = std::filesystem::file_size(sent, ec);
        if (ec) {
            res.status = 500;
            res.set_content("cannot read\n", "text/plain");
            return R::Handled;
        }
        const std::string etag = etagOf(sent, coding);
        if (!etag.empty()) res.set_header("ETag", etag);
        res.set_header("Cache-Control",
                       isVersionedPath(req.path) ? "public, max-age=31536000, immutable" : "no-cache");
        if (variants) res.set_header("Vary", "Accept-Encoding");
        if (matchesEtag(req.get_header_value("If-None-Match"), etag)) {
            res.status = 304;
            return R::Handled;
        }
        if (!coding.empty()) res.set_header("Content-Encoding", coding);
        streamFile(res, sent, size_t(size), webContentTypeOf(file));
        return R::Handled;
    });
    return true;
}

}  // namespace lianzi::serve
