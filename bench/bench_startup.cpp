// Start to the first frame of the main menu, as the desktop program starts headless at 2048x1536:
// resources on the search path, the offscreen renderer, the silent audio engine, the desktop host
// and the settings store in the app's folder, the launch handler (the first menu loads the course
// and starts the version check), and the first frame drawn. Each start runs in a process of its
// own, forked before anything of the engine was touched, so only the disk cache is warm; the first
// start is the first of the installation (no settings yet), the others find the settings of it.
// Loading the program itself (exec, dynamic linking) is not included. Goal: <= 500 ms.
//   build/bench/bench_startup

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AppLaunch.h"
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

// In the child: one start; milliseconds to the first menu frame, or a negative number.
double startOnce(const std::string& root) {
    const auto begin = std::chrono::steady_clock::now();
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
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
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
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            const double ms = startOnce(root);
            ::_exit(::write(fds[1], &ms, sizeof ms) == sizeof ms ? 0 : 1);
        }
        ::close(fds[1]);
        double ms = -1;
        if (::read(fds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (ms < 0) {
            state.SkipWithError("the start failed");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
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
