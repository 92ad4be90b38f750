#include "Classes/common/MCHttpRequest.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "Classes/common/HostBridge.h"
#include "Classes/common/MD5.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/http/HttpTransport.h"

using namespace engine;

MCHttpRequest* MCHttpRequest::create() {
    return createAndInit<MCHttpRequest>();
}

MCHttpRequest::MCHttpRequest() = default;
MCHttpRequest::~MCHttpRequest() = default;

std::string MCHttpRequest::getFilePathOfUrl(const std::string& url) {
    // Without a cache folder there is no cache: "/<digest>" would land in the file system's root.
    const std::string folder = ::getCachePath();
    if (folder.empty()) return "";
    unsigned char digest[16];
    MD5_encode(url.data(), url.size(), digest);
    char name[33];
    for (int i = 0; i < 16; ++i) std::snprintf(name + 2 * i, 3, "%02X", digest[i]);
    return folder + "/" + name;
}

void MCHttpRequest::getUrlRequest(const char* url) {
    getUrlRequest(std::string(url ? url : ""));
}

void MCHttpRequest::getUrlRequest(const std::string& url) {
    // The delegate may release its last reference to us from inside a cached answer.
    RefPtr<MCHttpRequest> self(this);
    // A transfer still running for an earlier url ends here and never calls back.
    m_transport.reset();

    m_isReadFromCache = false;
    m_url = url;
    m_filePath = getFilePathOfUrl(url);
    if (!m_filePath.empty()) {
        // Only a regular file counts (opening a FIFO would wait for a writer).
        struct stat info;
        m_isReadFromCache = ::stat(m_filePath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    if (m_isReadFromCache) {
        readFromCacheCallbacks();
        return;
    }

    m_transport = HttpTransport::create();
    HttpRequest request;
    request.url = m_url;
    request.tag = "GET";
    request.connectTimeoutSeconds = 180;
    request.timeoutSeconds = 180;
    request.maxAttempts = 10;
    request.maxBodyBytes = m_maxBodyBytes;
    // Written on the worker: a large body must not cost the main thread a frame. The file is in
    // place before the answer reaches the delegate.
    const std::string cachePath = m_filePath;
    if (!cachePath.empty())
        request.onBodyReceived = [cachePath](const std::vector<char>& body) {
            writeCacheFile(cachePath, body.data(), body.size());
        };
    // The transport keeps the request alive until its answer has been delivered.
    m_transport->send(request, [self](const HttpResponse& response) { self->requestEndCallback(&response); });
}

void MCHttpRequest::readFromCacheCallbacks() {
    std::vector<unsigned char> bytes;
    if (!FileUtils::readRegularFile(m_filePath, bytes, m_maxBodyBytes)) {
        log("MCHttpRequest: cannot read the cache file %s", m_filePath.c_str());
        if (m_delegate) m_delegate->mcRequestFailed(this);
        return;
    }
    std::vector<char> body(bytes.begin(), bytes.end());
    const long length = static_cast<long>(body.size());
    body.push_back('\0');
    if (m_delegate) m_delegate->mcRequestFinish(this, body.data(), length);
}

void MCHttpRequest::cancel() {
    m_delegate = nullptr;
    if (m_transport) m_transport->stop();
}

void MCHttpRequest::requestEndCallback(const HttpResponse* response) {
    if (!response) return;
    RefPtr<MCHttpRequest> self(this);
    // The transfer is over; its transport goes when this call ends (a delegate may start a new
    // request on this object meanwhile).
    std::unique_ptr<HttpTransport> finished = std::move(m_transport);
    if (!response->succeeded) {
        log("RESPONSE FAILED!");
        log("MCHttpRequest ERROR BUFFER:%s", clippedForLog(response->errorBuffer).c_str());
        requestFailed();
        return;
    }
    requestFinish(*response);
}

void MCHttpRequest::requestFinish(const HttpResponse& response) {
    log("HTTP STATUS CODE:%d,TAG=%s", static_cast<int>(response.responseCode), response.tag.c_str());
    std::vector<char> body(response.data);
    const long length = static_cast<long>(body.size());
    body.push_back('\0');
    if (m_delegate) m_delegate->mcRequestFinish(this, body.data(), length);
}

void MCHttpRequest::requestFailed() {
    if (m_delegate) m_delegate->mcRequestFailed(this);
}

void MCHttpRequest::writeCacheFile(const std::string& path, const char* data, size_t length) {
    if (path.empty()) return;
    // Several workers may write at once, the same file too: each has a temporary of its own.
    static std::atomic<unsigned long> s_serial{0};
    const std::string temp = path + ".part" + std::to_string(++s_serial);
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return;  // not writable: the next request goes to the network again
    const size_t written = length ? std::fwrite(data, 1, length, file) : 0;
    const bool closed = std::fclose(file) == 0;
    if (written != length || !closed) {
        log("write file fail:wr=%ld,file_len=%ld", static_cast<long>(written), static_cast<long>(length));
        std::remove(temp.c_str());
        return;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        log("write file fail: cannot rename %s", temp.c_str());
        std::remove(temp.c_str());
    }
}
