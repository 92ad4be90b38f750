// The JSON documents from the maker's server: any bytes as the version document, handled as the
// version check handles its answer (the store page it names is then asked for and fails offline).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/common/MCHttpRequest.h"
#include "Classes/scene/AppCheckVersion.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::initEngine();
    // Answers reach a delegate with a NUL after the body, as MCHttpRequest hands them over.
    std::vector<char> body(data, data + size);
    body.push_back('\0');
    const long length = long(size);

    {
        engine::RefPtr<AppCheckVersion> checker(AppCheckVersion::create());
        MCHttpRequest* request = MCHttpRequest::create();
        checker->setHttpRequest(request);
        checker->mcRequestFinish(request, body.data(), length);
    }

    fuzz::endInput();
    return 0;
}
