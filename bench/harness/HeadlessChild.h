#pragma once
// The set-up of a benchmark's forked child that runs the app headless: its standard output goes to
// `stdoutFile` (dropped when empty), its errors are dropped, and SDL gets no display or sound card.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace lianzi::bench {

inline void setUpHeadlessChild(const std::string& stdoutFile = std::string()) {
    const int null = ::open("/dev/null", O_WRONLY);
    const int out =
        stdoutFile.empty() ? null : ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) ::dup2(out, 1);
    if (null >= 0) ::dup2(null, 2);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace lianzi::bench
