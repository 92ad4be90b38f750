/*
 * Filters links and opens the accepted ones in a new browser tab, through JavaScript run on the
 * page's main thread.
 */
#include "engine/platform/host/web/WebHost.h"

#include <emscripten.h>

#include <cstring>

namespace engine {

WebHost::WebHost(Options options)
    : FolderHost("web", std::move(options.appVersion), std::move(options.packageName),
                 std::move(options.dataDir), std::move(options.cacheDir)) {}

bool WebHost::isOpenableUrl(const std::string& url) {
    if (!isHttpUrl(url)) return false;
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and count as control
    // characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool WebHost::openLink(const std::string& url) {
    // A new tab that cannot reach back into the app's page.
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            var url = UTF8ToString($0);
            _free($0);
            window.open(url, '_blank', 'noopener,noreferrer');
        },
        strdup(url.c_str()));
    // The script may run after this returns, so it gets its own copy of the address and frees it.
    // True does not mean that a tab opened.
    return true;
}

}  // namespace engine
