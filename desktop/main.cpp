// lianzi: the desktop program. See desktop/CommandLine.cpp for the flags.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/CommandLine.h"
#include "desktop/DesktopApp.h"
#include "desktop/QuitSignals.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    lianzi::desktop::Options options = lianzi::desktop::parseCommandLine(args);
    // A faulty command line prints the usage to stderr and gives 2; requested help goes to stdout
    // and gives 0.
    if (!options.error.empty()) {
        std::fprintf(stderr, "lianzi: %s\n%s", options.error.c_str(), lianzi::desktop::usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(lianzi::desktop::usageText().c_str(), stdout);
        return 0;
    }
    // Installed before the app is built, so a signal during its construction is noted instead of
    // ending the process.
    lianzi::desktop::installQuitSignals();
    lianzi::desktop::DesktopApp app(options);
    return app.run();
}
