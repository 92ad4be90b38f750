/*
 * Keeps the server's base address in one global string, from which each full document address is
 * built at the time of the call.
 */
#include "Classes/common/MakerServer.h"

#ifndef LIANZI_SERVER_URL
#define LIANZI_SERVER_URL "http://127.0.0.1:8765"
#endif

std::string g_server_url = LIANZI_SERVER_URL;

void setServerUrl(const std::string& url) {
    std::string value = url.empty() ? std::string(LIANZI_SERVER_URL) : url;
    while (!value.empty() && value.back() == '/') value.pop_back();
    g_server_url = value;
}

std::string serverAddress(const std::string& path) {
    // "a.json" and "/a.json" give the same address; an empty path gives the bare base.
    if (path.empty() || path[0] == '/') return g_server_url + path;
    return g_server_url + "/" + path;
}
