#pragma once
// One HTTP GET whose body goes to a delegate and into a per-run cache file named after the URL.
// While that file exists, a request for the same URL is answered from it during getUrlRequest,
// without network traffic; otherwise the answer comes later on the main thread. The cache folder
// is the host's cache directory, emptied at every launch. Main thread only.
//
// Callers cancel an earlier request they still hold, create a new one, set the delegate, retain
// it, and only then call getUrlRequest (a cached answer arrives during that call).

#include <cstddef>
#include <memory>
#include <string>

#include "Classes/common/MCHttpRequestDelegate.h"
#include "engine/base/Ref.h"

namespace engine {
class HttpTransport;
struct HttpResponse;
}  // namespace engine

class MCHttpRequest : public engine::Ref {
public:
    static MCHttpRequest* create();  // autoreleased; no delegate, empty url and path
    virtual bool init() { return true; }

    virtual MCHttpRequestDelegate* getDelegate() const { return m_delegate; }
    virtual void setDelegate(MCHttpRequestDelegate* delegate) { m_delegate = delegate; }  // not owned
    // True while the current answer comes from the cache file.
    virtual bool getIsReadFromCache() const { return m_isReadFromCache; }
    virtual void setIsReadFromCache(bool fromCache) { m_isReadFromCache = fromCache; }

    // Longest body accepted, from the network or the cache; a longer one is a failure. Documents
    // (the default) are small; the requests for pictures ask for more.
    static constexpr size_t kDocumentMaxBytes = 4u << 20;
    static constexpr size_t kPictureMaxBytes = 16u << 20;
    void setMaxBodyBytes(size_t bytes) { m_maxBodyBytes = bytes; }
    size_t getMaxBodyBytes() const { return m_maxBodyBytes; }

    // Starts a GET for url (see the class comment). A request may be reused: a transfer still
    // running for the previous url is dropped without a callback.
    void getUrlRequest(const char* url);
    void getUrlRequest(const std::string& url);

    // The cache file of url: the cache folder, "/", and the MD5 of the URL's exact bytes as 32
    // upper-case hexadecimal digits.
    static std::string getFilePathOfUrl(const std::string& url);

    // No callback reaches the delegate from now on; the transfer is told to stop. A transfer that
    // had already succeeded is still written to the cache.
    void cancel();

    const std::string& getUrl() const { return m_url; }
    // Cache file of the current url ("" before the first request).
    const std::string& getFilePath() const { return m_filePath; }

    // The transport's outcome, on the main thread (null: nothing happens).
    void requestEndCallback(const engine::HttpResponse* response);

    ~MCHttpRequest() override;

protected:
    MCHttpRequest();
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    void readFromCacheCallbacks();
    void requestFinish(const engine::HttpResponse& response);
    void requestFailed();
    // Writes the body beside the cache file at `path` and renames it into place only when all of
    // it was written, so no reader ever sees a partial file. Runs on the transport's worker.
    static void writeCacheFile(const std::string& path, const char* data, size_t length);

    MCHttpRequestDelegate* m_delegate = nullptr;
    bool m_isReadFromCache = false;
    std::string m_url;
    std::string m_filePath;
    size_t m_maxBodyBytes = kDocumentMaxBytes;
    std::unique_ptr<engine::HttpTransport> m_transport;
};
