#pragma once
// The program in a web browser: the canvas element as the window, the browser's animation frames as the
// frame loop, fingers and the mouse as one finger, Escape/Backspace as the back key, a hidden tab
// as background. The data folder is persistent (see web/persist.js); resources come from the
// preloaded package at /res.

#include <string>

namespace lianzi::web {

struct WebOptions {
    int width = 1024;
    int height = 768;
    std::string server;  // the maker's server; the page's own origin
};

// Sets up the back ends and the app, then hands the frame loop to the browser (never returns).
int runWebApp(const WebOptions& options);

}  // namespace lianzi::web
