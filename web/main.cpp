// lianzi in a web browser. The page (web/shell.html) chooses the canvas element's size in pixels:
// the page's own size at the screen's pixel density (capped), or the size ?size=WxH asks for. The
// maker's server is the page's own origin.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/WebApp.h"

int main() {
    lianzi::web::WebOptions options;
    const int w = EM_ASM_INT({ return Module.lianziCanvas.pixels()[0]; });
    const int h = EM_ASM_INT({ return Module.lianziCanvas.pixels()[1]; });
    if (w >= 1 && h >= 1 && w <= 8192 && h <= 8192) {
        options.width = w;
        options.height = h;
    }
    char* origin = (char*)(intptr_t)EM_ASM_INT({ return allocateUTF8(location.origin); });
    if (origin) {
        const std::string o = origin;
        if (o.rfind("http://", 0) == 0 || o.rfind("https://", 0) == 0) options.server = o;
        std::free(origin);
    }
    return lianzi::web::runWebApp(options);
}
