/*
 * Holds one process-wide back end behind a mutex and hands documents to it. Parsing picks the
 * binary or XML route by the leading magic bytes, and a binary document reaches the back end only
 * after checkGraph accepts it. Callers work on their own shared_ptr copy, so the lock covers the
 * copy and not the parsing or writing.
 */
#include "engine/platform/PlistReader.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "engine/platform/BinaryPlistCheck.h"

namespace engine {

namespace {

using binary_plist::kMagic;
using binary_plist::kMagicSize;

// Read on any thread: handed out under the lock, kept alive by the reader while it parses.
std::mutex& backendMutex() {
    static std::mutex mutex;
    return mutex;
}

// Touch this slot only with backendMutex() held.
std::shared_ptr<PlistBackend>& installed() {
    static std::shared_ptr<PlistBackend> backend;
    return backend;
}

std::shared_ptr<PlistBackend> current() {
    std::lock_guard<std::mutex> lock(backendMutex());
    return installed();
}

bool isBinary(const char* data, size_t size) {
    return size >= kMagicSize && std::memcmp(data, kMagic, kMagicSize) == 0;
}

}  // namespace

void PlistReader::install(std::unique_ptr<PlistBackend> backend) {
    std::lock_guard<std::mutex> lock(backendMutex());
    // A replaced back end that no reader still holds is destroyed here, under the lock, so its
    // destructor must not call back into PlistReader.
    installed() = std::move(backend);
}

bool PlistReader::hasBackend() {
    return current() != nullptr;
}

bool PlistReader::checkBinary(const unsigned char* data, size_t size, std::string* error) {
    std::string reason;
    const bool ok = size <= UINT32_MAX && isBinary(reinterpret_cast<const char*>(data), size) &&
                    binary_plist::checkGraph(data, size, reason);
    // An empty reason means the size or magic test failed before checkGraph ran.
    if (error) *error = ok ? std::string() : (reason.empty() ? "not a binary property list" : reason);
    return ok;
}

bool PlistReader::parse(const char* data, size_t size, Value& out, std::string* error) {
    std::string reason;
    out = Value();
    bool ok = false;
    const std::shared_ptr<PlistBackend> backend = current();
    if (!backend) {
        reason = "no property-list reader installed";
    } else if (!data || size == 0) {
        // Tested before isBinary(), which would read through a null pointer.
        reason = "empty document";
    } else if (size > UINT32_MAX) {
        reason = "document too large";
    } else if (isBinary(data, size)) {
        if (binary_plist::checkGraph(reinterpret_cast<const unsigned char*>(data), size, reason))
            ok = backend->parseBinary(data, size, out, reason);
    } else {
        ok = backend->parseXml(data, size, out, reason);
    }
    // A failing back end may have filled part of the value, so it is cleared again.
    if (!ok) out = Value();
    if (error) *error = ok ? std::string() : reason;
    return ok;
}

std::string PlistReader::toXml(const ValueMap& map) {
    const std::shared_ptr<PlistBackend> backend = current();
    return backend ? backend->toXml(map) : std::string();
}

std::string PlistReader::toBinary(const ValueMap& map) {
    const std::shared_ptr<PlistBackend> backend = current();
    return backend ? backend->toBinary(map) : std::string();
}

}  // namespace engine
