#pragma once
// Serves a folder over HTTP GET with cpp-httplib: the maker's server for local runs (scripts/serve) and
// the tests that read the real documents. Only regular files inside the folder are served (no "..", no
// links out of it); a folder answers with its index.html. In .json and .html files the documents'
// default base address (kDocumentBase) is rewritten to the address the client reached the server at,
// so the addresses inside the documents work on any port; only a Host of letters, digits, dots and
// dashes with an optional port is taken for that (any other Host is answered 400). Other files are
// streamed from disk, so a large one is never held in memory whole.

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

// A host name or IPv4 address with an optional port: what may be pasted into a document.
inline bool isPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    const size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    if (colon == std::string::npos) return true;
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (unsigned char c : port)
        if (!std::isdigit(c)) return false;
    return std::stol(port) <= 65535;
}

inline void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty() || from == to) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Documents are rewritten in memory; one larger than this is no document of ours.
constexpr std::uintmax_t kMaxRewrittenBytes = 8u << 20;

inline bool isDocument(const std::string& type) {
    return type.rfind("application/json", 0) == 0 || type.rfind("text/html", 0) == 0;
}

// Registers the handler on server. `logLine` (may be empty) hears "GET <path> <status>".
// Answers with the file streamed in pieces of 64 KB; a single byte range is cut from it by the
// server.
inline void streamFile(httplib::Response& res, const std::string& file, size_t size,
                       const std::string& type) {
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    res.set_content_provider(size, type.c_str(), [in](size_t offset, size_t length, httplib::DataSink& sink) {
        char buffer[65536];
        in->clear();
        in->seekg(std::streamoff(offset));
        while (length > 0) {
            in->read(buffer, std::streamsize(std::min(length, sizeof buffer)));
            const std::streamsize n = in->gcount();
            if (n <= 0 || !sink.write(buffer, size_t(n))) return false;
            offset += size_t(n);
            length -= size_t(n);
        }
        return true;
    });
}

inline void serveFolder(httplib::Server& server, const std::string& root,
                        std::function<void(const std::string&)> logLine = {}) {
    server.Get(".*", [root, logLine](const httplib::Request& req, httplib::Response& res) {
        const std::string host = req.get_header_value("Host");
        const std::string file = isPlainHost(host) || host.empty() ? resolveUnder(root, req.path) : "";
        std::error_code ec;
        const std::uintmax_t size = file.empty() ? 0 : std::filesystem::file_size(file, ec);
        const std::string type = contentTypeOf(file);
        if (!host.empty() && !isPlainHost(host)) {
            res.status = 400;
            res.set_content("bad host\n", "text/plain");
        } else if (file.empty()) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
        } else if (ec || (isDocument(type) && size > kMaxRewrittenBytes)) {
            res.status = 500;
            res.set_content("cannot read\n", "text/plain");
        } else if (isDocument(type)) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            if (in.bad()) {
                res.status = 500;
                res.set_content("cannot read\n", "text/plain");
            } else {
                std::string body = content.str();
                if (!host.empty()) replaceAll(body, kDocumentBase, "http://" + host);
                res.set_content(body, type.c_str());
            }
        } else {
            streamFile(res, file, size_t(size), type);
        }
        // Success is left unset: the server makes it 200, or 206 for a range.
        const int status = res.status != -1 ? res.status : req.ranges.empty() ? 200 : 206;
        if (logLine) logLine("GET " + req.path + " " + std::to_string(status));
    });
}

}  // namespace lianzi::serve
