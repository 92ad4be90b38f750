// Start to the first frame of the main menu, as the desktop program starts headless at 2048x1536:
// resources on the search path, the offscreen renderer, the silent audio engine, the desktop host
// and the settings store in the app's folder, the launch handler (the first menu loads the course
// and starts the version check), and the first frame drawn. Each start runs in a process of its
// own, forked before anything of the engine was touched, so only the disk cache is warm; the first
// start is the first of the installation (no settings yet), the others find the settings of it.
// The clock starts before the process is made: each start is this program run again (exec, its
// dynamic linking: the same libraries as lianzi's), which then starts the app. Goal: <= 500 ms.
//   BM_StartToFirstMenuFrame   from exec to the first menu frame drawn
//   BM_ProgramToScreenshot     lianzi --headless --size 2048x1536 --frames 1 --screenshot F from
//                              exec to its exit: the same start, the frame's PNG written and the
//                              program taken down (an upper bound; LIANZI_BIN names it)
//   build/bench/bench_startup

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AppLaunch.h"
#include "bench/harness/BenchBackends.h"
#include "bench/harness/HeadlessChild.h"
#include "bench/harness/ProgramPath.h"
#include "bench/harness/TempFolder.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/host/desktop/DesktopHost.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/platform/http/curl/CurlHttpTransport.h"
#include "engine/render/RenderBackends.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

using lianzi::bench::TempFolder;

namespace {

constexpr const char* kChildFlag = "--start-once";

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::string selfPath() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return std::string();
    self[n] = '\0';
    return self;
}

// In the started process: one start; the moment of its first menu frame (monotonic ms), or a
// negative number.
double startOnce(const std::string& root) {
    setLogSink([](const std::string&) {});
    // LIANZI_BENCH_COURSE names a course folder searched before the resources, as --course does.
    std::vector<std::string> paths;
    if (const char* course = std::getenv("LIANZI_BENCH_COURSE"); course && *course) paths.push_back(course);
    paths.push_back(LIANZI_RESOURCES_DIR);
    FileUtils::getInstance()->setSearchPaths(paths);
    FileUtils::getInstance()->setWritablePath(root + "/data");
    std::unique_ptr<Renderer> renderer = createRenderer(RendererKind::Offscreen, 2048, 1536);
    if (!renderer) return -1;
    AudioEngine::install(std::make_unique<NullAudioEngine>());
    HttpTransport::install(CurlHttpTransport::backend());
    Director* director = Director::getInstance();
    director->setRenderer(std::move(renderer));
    director->setAnimationInterval(1.0 / 60.0);

    DesktopHost::Options host;
    host.packageName = "org.lianzi.bench";
    host.dataDir = root + "/data";
    host.cacheDir = root + "/cache";
    host.launcher.clear();
    launchApp(std::make_unique<DesktopHost>(host));
    director->step(1.0f / 60.0f);
    if (!director->getRunningScene()) return -1;
    return monotonicMs();
}

// The app's folders, shared by every start of this run (removed at exit).
const std::string& appRoot() {
    static const TempFolder folder("lianzi-bench-start");
    static const std::string root = folder.made() ? folder.path() : "";
    return root;
}

void BM_StartToFirstMenuFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string& root = appRoot();
    if (root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string self = selfPath();
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const std::string fd = std::to_string(fds[1]);
        const double begin = monotonicMs();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            ::execl(self.c_str(), self.c_str(), kChildFlag, root.c_str(), fd.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        double end = -1;
        if (::read(fds[0], &end, sizeof end) != sizeof end) end = -1;
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (end < 0) {
            state.SkipWithError("the start failed");
            break;
        }
        state.SetIterationTime((end - begin) / 1000.0);
    }
}

void BM_ProgramToScreenshot(benchmark::State& state) {
    const std::string program = lianzi::bench::programPath();
    const std::string& root = appRoot();
    if (root.empty() || !std::filesystem::exists(program)) {
        state.SkipWithError(("no program at " + program + " (LIANZI_BIN names it) or no folder").c_str());
        return;
    }
    const std::string shot = root + "/first.png";
    for (auto _ : state) {
        const double begin = monotonicMs();
        const pid_t child = ::fork();
        if (child == 0) {
            lianzi::bench::setUpHeadlessChild();
            ::execl(program.c_str(), program.c_str(), "--headless", "--size", "2048x1536", "--frames", "1",
                    "--screenshot", shot.c_str(), "--data-dir", (root + "/program-data").c_str(),
                    "--cache-dir", (root + "/program-cache").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime((monotonicMs() - begin) / 1000.0);
    }
}

}  // namespace

// One start per repetition; the median of the repetitions is the figure.
BENCHMARK(BM_StartToFirstMenuFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ProgramToScreenshot)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A start asked for by the benchmark (the program run again): start once, hand the moment back.
int main(int argc, char** argv) {
    lianzi::bench::installBackends();
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) {
        const int fd = std::atoi(argv[3]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const double end = startOnce(argv[2]);
        ::_exit(::write(fd, &end, sizeof end) == sizeof end ? 0 : 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
