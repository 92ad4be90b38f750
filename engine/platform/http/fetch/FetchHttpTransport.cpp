/*
 * Performs one GET through the browser's fetch API and reports the outcome as an HttpAttempt.
 * makeAttempt() hands out fetchGet, which blocks until the browser is done and keeps nothing
 * between calls; backend() pairs the name "fetch" with a factory for the transport. The stop flag
 * is read before the request and again after it, since nothing can break into the wait between.
 */
#include "engine/platform/http/fetch/FetchHttpTransport.h"

#include <emscripten/fetch.h>
#include <strings.h>

#include <cstring>

namespace engine {

namespace {

bool isHttpUrl(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

HttpAttempt fetchGet(const HttpRequest& request, const std::atomic<bool>& stop) {
    HttpAttempt result;
    if (!isHttpUrl(request.url)) {
        result.error = "not an http or https address";
        // Set for a bad scheme alone; the other failures below leave it as it was.
        result.refused = true;
        return result;
    }
    if (stop.load()) {
        result.error = "stopped";
        return result;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes =
        EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    // Zero or a negative timeout means 180 seconds; 30 becomes 30000 ms.
    const long seconds = request.timeoutSeconds > 0 ? request.timeoutSeconds : 180;
    attr.timeoutMSecs = unsigned(seconds * 1000);
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request.url.c_str());
    if (!fetch) {
        result.error = "the browser refused the request";
        return result;
    }
    result.status = fetch->status;
    // Status 0: no answer (network error, timeout, or a cross-origin answer the browser withheld).
    result.completed = fetch->status != 0 && fetch->readyState == 4;
    // A stop during the wait discards even a full answer: status may read 200 while body stays
    // empty.
    if (result.completed && stop.load()) result.completed = false;
    if (result.completed) {
        if (fetch->numBytes > 0) result.body.assign(fetch->data, fetch->data + fetch->numBytes);
    } else {
        result.error = stop.load()            ? "stopped"
                       : fetch->statusText[0] ? fetch->statusText
                                              : "no answer (network error or timeout)";
    }
    emscripten_fetch_close(fetch);
    return result;
}

}  // namespace

HttpTransport::AttemptFunction FetchHttpTransport::makeAttempt() const {
    return fetchGet;
}

HttpBackend FetchHttpTransport::backend() {
    return {"fetch", [] { return std::unique_ptr<HttpTransport>(std::make_unique<FetchHttpTransport>()); }};
}

}  // namespace engine
