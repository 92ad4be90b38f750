// lianzi in a web browser. The page (web/shell.html) may ask for another size with ?size=WxH; the
// default is 1024x768. The maker's server is the page's own origin.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "web/WebApp.h"

int main() {
    lianzi::web::WebOptions options;
    char* query = (char*)(intptr_t)EM_ASM_INT({
        var s = new URLSearchParams(location.search).get('size') || '';
        return allocateUTF8(s);
    });
    int w = 0, h = 0;
    if (query && std::sscanf(query, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 240 && w <= 4096 && h <= 4096) {
        options.width = w;
        options.height = h;
    }
    std::free(query);
    char* origin = (char*)(intptr_t)EM_ASM_INT({ return allocateUTF8(location.origin); });
    if (origin) {
        const std::string o = origin;
        if (o.rfind("http://", 0) == 0 || o.rfind("https://", 0) == 0) options.server = o;
        std::free(origin);
    }
    return lianzi::web::runWebApp(options);
}
