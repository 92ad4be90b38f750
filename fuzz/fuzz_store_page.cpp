// Store page parser: any bytes as the page the version document names; the note and the version
// are cut out and the version compared with the installed one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/scene/AppCheckVersion.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::initEngine();
    AppCheckVersion* checker = AppCheckVersion::create();
    checker->parserDataXiaomi(std::string(reinterpret_cast<const char*>(data), size));
    // The same bytes as both versions of the comparison.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t half = size / 2;
    AppCheckVersion::compareVersions(text.substr(0, half), text.substr(half));
    fuzz::endInput(false);
    return 0;
}
