/*
 * Turns the argument list into an Options and holds the help text. One pass goes from left to
 * right: it splits a --name=value argument, finds the flag's branch and lets takeValue fetch the
 * value, which may move the loop on by one. The first bad argument sets the error and returns at
 * once, with the fields read so far left filled in. Rules between flags are checked after the
 * loop, so their order on the command line does not matter.
 */
#include "desktop/CommandLine.h"

#include <cstdlib>
#include <filesystem>

namespace lianzi::desktop {

namespace {

// Writes width and height only on success, so a refused size leaves the caller's values as they
// were. "800x600" has its x at index 3 and gives 800 and 600; "x600" and "800x" are refused before
// any number is read.
bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    // The first number has to end exactly at the x: "80a0x600" stops at index 2 while the x is at
    // 4.
    if (end != text.c_str() + x) return false;
    const long h = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0') return false;
    // Checked while still long: strtol holds an overflowing number at the limit of long, so it
    // fails here and the casts below cannot cut it short.
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = int(w);
    height = int(h);
    return true;
}

// Paths are taken against the working directory at start: the app later reads saved pictures and
// the files it is given by path, and a relative one would be looked for among the resources.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) return path;
    // Works on the text alone, without following links or needing the path to exist.
    // "/tmp/a/../b/" becomes "/tmp/b/", and the loop below takes off the last slash but keeps a
    // bare "/".
    std::string text = full.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

Options parseCommandLine(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Flags with a value take it from the next argument or after '='.
        std::string name = a, value;
        bool hasValue = false;
        const size_t eq = a.find('=');
        // Split at the first '=' only, so "--data-dir=/a=b" keeps "/a=b" as its value.
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            // A value after '=' counts even when empty; the branches that cannot use an empty one
            // refuse it themselves.
            if (hasValue) return true;
            // A following flag is not swallowed as a value: "--screenshot --headless" reports that
            // --screenshot needs one. A single dash passes, so "--frames -5" gets as far as the
            // range check.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                o.error = name + " needs a value";
                return false;
            }
            // Moves the loop's own index, so the value is not read again as an argument.
            value = args[++i];
            return true;
        };
        if (name == "--help" || name == "-h") {
            // Parsing goes on, so a bad argument after --help still sets the error.
            o.help = true;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--verbose") {
            o.verbose = true;
        } else if (name == "--size") {
            if (!takeValue()) return o;
            if (!parseSize(value, o.width, o.height)) {
                o.error = "--size wants WIDTHxHEIGHT (16..8192), got '" + value + "'";
                return o;
            }
            o.sizeGiven = true;
        } else if (name == "--data-dir") {
            if (!takeValue()) return o;
            // Refused because an empty dataDir in Options stands for the host's default.
            if (value.empty()) {
                o.error = "--data-dir needs a folder";
                return o;
            }
            o.dataDir = absolutePath(value);
        } else if (name == "--cache-dir") {
            if (!takeValue()) return o;
            if (value.empty()) {
                o.error = "--cache-dir needs a folder";
                return o;
            }
            o.cacheDir = absolutePath(value);
        } else if (name == "--screenshot") {
            if (!takeValue()) return o;
            o.screenshot = absolutePath(value);
        } else if (name == "--frames") {
            if (!takeValue()) return o;
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // "12.5" stops at the dot and is refused. The upper bound also keeps the number within
            // int.
            if (value.empty() || *end != '\0' || n < 1 || n > 1000000) {
                o.error = "--frames wants a whole number from 1, got '" + value + "'";
                return o;
            }
            o.frames = int(n);
        } else if (name == "--tour") {
            if (!takeValue()) return o;
            o.tour = absolutePath(value);
        } else if (name == "--check-traces") {
            if (!takeValue()) return o;
            o.traces = absolutePath(value);
        } else if (name == "--path-factor") {
            if (!takeValue()) return o;
            char* end = nullptr;
            const float k = std::strtof(value.c_str(), &end);
            // Written as !(k > 0) so that "nan", which strtof accepts, is refused too. As only
            // numbers above 0 pass, none can be mistaken for the default of -1.
            if (value.empty() || *end != '\0' || !(k > 0)) {
                o.error = "--path-factor wants a number above 0, got '" + value + "'";
                return o;
            }
            o.pathFactor = k;
        } else if (name == "--strict-direction") {
            o.strictDirection = true;
        } else if (name == "--course") {
            if (!takeValue()) return o;
            o.courseDir = absolutePath(value);
        } else if (name == "--server") {
            if (!takeValue()) return o;
            // Kept as typed, since it is an address and not a path.
            o.server = value;
        } else {
            o.error = "unknown argument '" + a + "'";
            return o;
        }
    }
    // These three run only when every argument was read without error, so they never replace an
    // earlier message. If several fail, the last one's message stays.
    if (!o.tour.empty() && !o.headless) o.error = "--tour works with --headless only";
    if (!o.traces.empty() && !o.headless) o.error = "--check-traces works with --headless only";
    if (o.strictDirection && o.traces.empty()) o.error = "--strict-direction works with --check-traces only";
    return o;
}

// The defaults named in the text (30 frames, 1024x768) repeat those in Options and have to change
// with them.
std::string usageText() {
    return "usage: lianzi [options]\n"
           "  --size WxH          window size in pixels (default: the largest 4:3 size within 90 % of\n"
           "                      the desktop; 1024x768 headless)\n"
           "  --headless          no window and no sound: draw offscreen\n"
           "  --screenshot FILE   run --frames frames, write the last as PNG, exit\n"
           "  --frames N          frames of 1/60 s before the screenshot (default 30)\n"
           "  --tour DIR          with --headless: walk through every screen, screenshots into DIR\n"
           "  --check-traces FILE with --headless: judge the stroke traces in FILE (JSON), one line each\n"
           "  --path-factor K     with --check-traces: try another path-length factor\n"
           "  --strict-direction  with --check-traces: reject strokes written backwards\n"
           "  --data-dir DIR      where records and saved writings are kept\n"
           "  --cache-dir DIR     where downloaded documents are cached (in DIR/<package>, emptied at "
           "start)\n"
           "  --server URL        the maker's server (default: the build setting)\n"
           "  --course DIR        take the course from DIR (tools/coursegen/run --large), the rest from "
           "Resources\n"
           "  --verbose           log every column of every records query\n"
           "  --help              this text\n"
           "Resources come from LIANZI_RESOURCES when set, else from the build's Resources folder.\n";
}

}  // namespace lianzi::desktop
