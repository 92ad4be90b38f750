#pragma once
// The back end without a network: every attempt fails at once with "no network (null HTTP back
// end)" and no answer (status 0), so the request's retries and the caller's failure path run as
// they would offline, and no connection is ever opened. It is what create() makes until a program
// installs a real back end, and what the fuzz targets install on purpose.

#include "engine/platform/http/HttpTransport.h"

namespace engine {

class NullHttpTransport : public HttpTransport {
public:
    NullHttpTransport() = default;
    static HttpBackend backend();

protected:
    AttemptFunction makeAttempt() const override;
};

}  // namespace engine
