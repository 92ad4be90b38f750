// Property-list loader: any bytes, as XML or binary. A document that parses must write back as XML
// that parses again (strings are cut at a NUL byte on the way, so the values need not be equal).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Value.h"
#include "engine/platform/PlistReader.h"
#include "fuzz/FuzzSupport.h"

using engine::PlistReader;
using engine::Value;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::installBackends();
    Value value;
    std::string error;
    if (!PlistReader::parse(reinterpret_cast<const char*>(data), size, value, &error)) return 0;
    if (value.getType() != Value::Type::Map) return 0;
    const std::string xml = PlistReader::toXml(value.asValueMap());
    Value again;
    if (!PlistReader::parse(xml.data(), xml.size(), again, &error)) {
        std::fprintf(stderr, "written list does not parse: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
