#pragma once
// Where the desktop program is for the benchmarks that run it from exec: $LIANZI_BIN, else `lianzi`
// in the build folder above the benchmark's own (build/bench/… → build/lianzi).

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lianzi::bench {

inline std::string programPath() {
    if (const char* bin = std::getenv("LIANZI_BIN"); bin && *bin) return bin;
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "lianzi";
    self[n] = '\0';
    return (std::filesystem::path(self).parent_path().parent_path() / "lianzi").string();
}

}  // namespace lianzi::bench
