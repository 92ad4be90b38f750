#pragma once
// HttpTransport over libcurl: one easy handle per attempt, no connection reuse between attempts.
// Only http and https URLs (also on redirects); TLS peers are verified against the system's
// certificate store. Cannot post bodies or send custom headers (the app only GETs).

#include "engine/platform/http/HttpTransport.h"

namespace engine {

class CurlHttpTransport : public HttpTransport {
public:
    CurlHttpTransport();
    static HttpBackend backend();

protected:
    AttemptFunction makeAttempt() const override;
};

}  // namespace engine
