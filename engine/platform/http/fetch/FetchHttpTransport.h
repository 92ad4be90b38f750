#pragma once
// HttpTransport in a web browser: each attempt is one synchronous fetch (Emscripten's fetch API, an
// XMLHttpRequest) made on the transport's worker thread, so the page's main thread never waits.
// Only http and https URLs; the browser applies its own rules on top (same origin unless the peer
// allows more). A running attempt cannot be interrupted: stop() takes effect when it ends, at the
// latest after the request's timeout (the outcome is still delivered once, as on the desktop).

#include "engine/platform/http/HttpTransport.h"

namespace engine {

class FetchHttpTransport : public HttpTransport {
public:
    FetchHttpTransport() = default;
    static HttpBackend backend();

protected:
    AttemptFunction makeAttempt() const override;
};

}  // namespace engine
