#pragma once
// The flags of the desktop program. Parsing never exits; it reports a message instead. Every path
// given is made absolute against the working directory at start.

#include <string>
#include <vector>

namespace lianzi::desktop {

struct Options {
    int width = 1024;
    int height = 768;
    bool sizeGiven = false;        // --size was on the command line (else the window picks its own)
    bool headless = false;         // offscreen renderer, no window, no audio device
    std::string dataDir;           // storage root; empty: the host's default
    std::string cacheDir;          // cache folder; empty: the host's default
    std::string screenshot;        // headless: write the last frame here and exit
    int frames = 30;               // headless: frames (of 1/60 s) to run before the screenshot
    std::string tour;              // headless tour folder (the app's road through every screen)
    std::string server;            // the maker's server address; empty: the build setting
    std::string courseDir;         // a course folder searched before Resources/; empty: Resources/ alone
    std::string traces;            // headless: judge the stroke traces of this file, print the verdicts
    float pathFactor = -1;         // with traces: another path-length factor (benchmarks); -1: the app's
    bool verbose = false;          // the records' queries log every column
    bool strictDirection = false;  // with traces: judge as with the parent's direction setting on
    bool help = false;
    std::string error;  // non-empty when the command line is wrong
};

Options parseCommandLine(const std::vector<std::string>& args);  // args without the program name
std::string usageText();

}  // namespace lianzi::desktop
