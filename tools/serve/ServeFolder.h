#pragma once
// Serves a folder over HTTP GET with cpp-httplib: the maker's server for local runs (scripts/serve) and
// the tests that read the real documents. Only regular files inside the folder are served (no "..", no
// links out of it); a folder answers with its index.html. In .json and .html files the documents'
// default base address (kDocumentBase) is rewritten to the address the client reached the server at,
// so the addresses inside the documents work on any port.

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace lianzi::serve {

constexpr const char* kDocumentBase = "http://127.0.0.1:8765";

inline std::string contentTypeOf(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".json") return "application/json; charset=utf-8";
    if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// The file under root for a request path, or "" when the path leaves root or names no file.
inline std::string resolveUnder(const std::string& root, const std::string& requestPath) {
    namespace fs = std::filesystem;
    if (requestPath.empty() || requestPath[0] != '/' || requestPath.find('\0') != std::string::npos)
        return "";
    for (const auto& part : fs::path(requestPath)) {
        if (part == "..") return "";
    }
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return "";
    fs::path file = fs::weakly_canonical(base / fs::path(requestPath).relative_path(), ec);
    if (ec) return "";
    if (fs::is_directory(file, ec)) file /= "index.html";
    file = fs::canonical(file, ec);  // follows links: the target must still be inside root
    if (ec || !fs::is_regular_file(file, ec)) return "";
    const std::string b = base.string(), f = file.string();
    if (f.compare(0, b.size(), b) != 0 || (f.size() > b.size() && f[b.size()] != '/')) return "";
    return f;
}

inline void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty() || from == to) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Registers the handler on server. `logLine` (may be empty) hears "GET <path> <status>".
inline void serveFolder(httplib::Server& server, const std::string& root,
                        std::function<void(const std::string&)> logLine = {}) {
    server.Get(".*", [root, logLine](const httplib::Request& req, httplib::Response& res) {
        const std::string file = resolveUnder(root, req.path);
        std::string body;
        if (!file.empty()) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            if (in.bad()) {
                res.status = 500;
            } else {
                body = content.str();
                res.status = 200;
            }
        } else {
            res.status = 404;
        }
        if (res.status == 200) {
            const std::string type = contentTypeOf(file);
            const std::string host = req.get_header_value("Host");
            if (!host.empty() && (type.rfind("application/json", 0) == 0 || type.rfind("text/html", 0) == 0))
                replaceAll(body, kDocumentBase, "http://" + host);
            res.set_content(body, type.c_str());
        } else {
            res.set_content(res.status == 404 ? "not found\n" : "cannot read\n", "text/plain");
        }
        if (logLine) logLine("GET " + req.path + " " + std::to_string(res.status));
    });
}

}  // namespace lianzi::serve
