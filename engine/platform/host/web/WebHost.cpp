#include "engine/platform/host/web/WebHost.h"

#include <emscripten.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {

void makeDirectories(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
}

}  // namespace

WebHost::WebHost(Options options) : m_options(std::move(options)) {
    makeDirectories(m_options.dataDir);
    log("host: web, data %s, cache %s", m_options.dataDir.c_str(), m_options.cacheDir.c_str());
}

std::optional<std::string> WebHost::getCachePath() {
    makeDirectories(m_options.cacheDir);
    return m_options.cacheDir;
}

bool WebHost::isOpenableUrl(const std::string& url) {
    if (strncasecmp(url.c_str(), "http://", 7) != 0 && strncasecmp(url.c_str(), "https://", 8) != 0)
        return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool WebHost::openurl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log("host: not opening \"%s\": only http and https links are opened", url.c_str());
        return true;
    }
    // A new tab that cannot reach back into the app's page.
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            var url = UTF8ToString($0);
            _free($0);
            window.open(url, '_blank', 'noopener,noreferrer');
        },
        strdup(url.c_str()));
    return true;
}

}  // namespace engine
