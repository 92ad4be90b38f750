/*
 * Supplies an attempt that leaves `completed` false and the status 0 and sets only the error text,
 * ignoring both the request and the stop flag.
 */
#include "engine/platform/http/null/NullHttpTransport.h"

namespace engine {

HttpBackend NullHttpTransport::backend() {
    return {"null", [] { return std::unique_ptr<HttpTransport>(std::make_unique<NullHttpTransport>()); }};
}

HttpTransport::AttemptFunction NullHttpTransport::makeAttempt() const {
    return [](const HttpRequest&, const std::atomic<bool>&) {
        HttpAttempt attempt;
        attempt.error = "no network (null HTTP back end)";
        return attempt;
    };
}

}  // namespace engine
