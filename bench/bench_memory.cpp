// Peak memory of a headless lesson at 2048x1536: the desktop program walks the headless tour (menu,
// grid, the first character's lesson written three times, its saving, the records browser) and
// the peak resident size of that process is read from the kernel when it ends (getrusage through
// wait4). The lesson is the heaviest part of the road, so the peak is the lesson's. Goal: <= 200 MB.
//   build/bench/bench_memory           (finds build/lianzi beside bench/; LIANZI_BIN names another)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string programPath() {
    if (const char* bin = std::getenv("LIANZI_BIN"); bin && *bin) return bin;
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "lianzi";
    self[n] = '\0';
    return (std::filesystem::path(self).parent_path().parent_path() / "lianzi").string();
}

// Runs the program with its output dropped; the peak resident size in kB, or -1.
long peakKb(const std::vector<std::string>& args, int* status) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0) return -1;
    rusage usage{};
    if (::wait4(child, status, 0, &usage) != child) return -1;
    return usage.ru_maxrss;
}

void BM_PeakMemoryOfALesson(benchmark::State& state) {
    const std::string program = programPath();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError(("no program at " + program + " (LIANZI_BIN names it)").c_str());
        return;
    }
    char pattern[] = "/tmp/lianzi-bench-memory-XXXXXX";
    const std::string root = mkdtemp(pattern) ? pattern : "/tmp";
    const std::vector<std::string> args = {program,       "--headless",   "--size",     "2048x1536",
                                           "--tour",      root + "/tour", "--data-dir", root + "/data",
                                           "--cache-dir", root + "/cache"};
    long peak = 0;
    for (auto _ : state) {
        int status = 0;
        peak = peakKb(args, &status);
        if (peak < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the headless run failed");
            break;
        }
    }
    state.counters["peak_mb"] = double(peak) / 1024.0;
    std::error_code ec;
    if (root != "/tmp") std::filesystem::remove_all(root, ec);
}

}  // namespace

BENCHMARK(BM_PeakMemoryOfALesson)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
