/*
 * Keeps one server address for the whole process and joins document paths to it, adding a slash
 * where the path lacks one.
 */
#include "Classes/common/MakerServer.h"

#ifndef LIANZI_SERVER_URL
#define LIANZI_SERVER_URL "http://127.0.0.1:8765"
#endif

namespace {
std::string& stored() {
    // Built on the first call, so it is ready even during static initialisation elsewhere.
    static std::string value = LIANZI_SERVER_URL;
    return value;
}
}  // namespace

const std::string& serverUrl() {
    return stored();
}

void setServerUrl(const std::string& url) {
    std::string value = url.empty() ? std::string(LIANZI_SERVER_URL) : url;
    while (!value.empty() && value.back() == '/') value.pop_back();
    stored() = value;
}

std::string serverAddress(const std::string& path) {
    if (path.empty() || path[0] == '/') return stored() + path;
    return stored() + "/" + path;
}
