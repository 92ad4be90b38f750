#include "engine/platform/http/curl/CurlHttpTransport.h"

#include <curl/curl.h>

#include <csignal>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Redirect chains longer than this are treated as a loop.
constexpr long kMaxRedirects = 20;

// curl_global_init is not safe to race with other threads using curl, and a peer closing the
// socket must not kill the process with SIGPIPE (CURLOPT_NOSIGNAL stops curl from handling it).
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::signal(SIGPIPE, SIG_IGN);
        CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) log("http: curl_global_init failed: %s", curl_easy_strerror(rc));
    });
}

struct TransferContext {
    const std::atomic<bool>* stop;
    std::vector<char>* body;
    size_t maxBody;
    bool tooLarge = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* context = static_cast<TransferContext*>(user);
    // Returning less than given aborts at once while data flows.
    if (context->stop->load()) return 0;
    const size_t n = size * count;
    // A body without end (or just too long, chunked or without a length) stops here.
    if (n > context->maxBody - context->body->size()) {
        context->tooLarge = true;
        return 0;
    }
    context->body->insert(context->body->end(), data, data + n);
    return n;
}

int transferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Called about once a second even on a silent connection: non-zero aborts the transfer.
    return static_cast<TransferContext*>(user)->stop->load() ? 1 : 0;
}

HttpAttempt curlGet(const HttpRequest& request, const std::atomic<bool>& stop) {
    HttpAttempt result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    TransferContext context{&stop, &result.body, request.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A stated length above the limit ends the transfer before the body starts.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, transferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    result.completed = rc == CURLE_OK;
    result.bodyTooLarge = context.tooLarge || rc == CURLE_FILESIZE_EXCEEDED;
    // A scheme left out of the allowed protocols (the address's own, or a redirect's: file://,
    // ftp://, ...), a redirect loop and a malformed address end the same way every time.
    result.refused =
        rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_TOO_MANY_REDIRECTS || rc == CURLE_URL_MALFORMAT;
    if (rc != CURLE_OK) {
        result.error = errorText[0] ? errorText : curl_easy_strerror(rc);
        result.body.clear();
    }
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport() {
    initCurlOnce();
}

HttpTransport::AttemptFunction CurlHttpTransport::makeAttempt() const {
    return curlGet;
}

HttpBackend CurlHttpTransport::backend() {
    return {"curl", [] { return std::unique_ptr<HttpTransport>(std::make_unique<CurlHttpTransport>()); }};
}

}  // namespace engine
