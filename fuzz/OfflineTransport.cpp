// The HTTP back end of the fuzz targets: every transfer fails at once, as with no network, so a
// document that names an address starts no real connection. Linked before the engine library, it
// takes the place of the libcurl back end's HttpTransport::create.

#include <atomic>
#include <memory>

#include "engine/platform/http/HttpTransport.h"

namespace engine {

namespace {

class OfflineHttpTransport : public HttpTransport {
protected:
    AttemptFunction makeAttempt() const override {
        return [](const HttpRequest&, const std::atomic<bool>&) {
            HttpAttempt attempt;
            attempt.error = "offline (fuzzing)";
            return attempt;
        };
    }
};

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::create() {
    return std::make_unique<OfflineHttpTransport>();
}

}  // namespace engine
