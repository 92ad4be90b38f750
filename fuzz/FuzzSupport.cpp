#include "fuzz/FuzzSupport.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistReader.h"
#include "engine/platform/host/Host.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/platform/http/null/NullHttpTransport.h"
#include "engine/platform/plist/LibplistReader.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/sdl/SdlBackends.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

using namespace engine;

namespace fuzz {

namespace {

std::string s_scratch;
RecordingHost* s_host = nullptr;

void removeScratch() {
    std::error_code ec;
    if (!s_scratch.empty()) std::filesystem::remove_all(s_scratch, ec);
}

}  // namespace

void installBackends() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    installRenderBackends(sdlRenderBackends());
    PlistReader::install(makeLibplistReader());
}

void initEngine() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    installBackends();
    // No display or sound card: the offscreen renderer and the null audio engine.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setLogSink([](const std::string&) {});

    // In memory where there is a tmpfs: the targets write every input to a file, and opening files
    // on a loaded disk took a quarter of the time.
    char inMemory[] = "/dev/shm/lianzi-fuzz-XXXXXX";
    char onDisk[] = "/tmp/lianzi-fuzz-XXXXXX";
    const char* dir = mkdtemp(inMemory);
    if (!dir) dir = mkdtemp(onDisk);
    s_scratch = dir ? dir : "/tmp";
    std::filesystem::create_directories(s_scratch + "/data");
    std::filesystem::create_directories(s_scratch + "/cache");
    std::atexit(removeScratch);

    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    FileUtils::getInstance()->setWritablePath(s_scratch + "/data");
    auto host = std::make_unique<RecordingHost>();
    host->setString("getCachePath", s_scratch + "/cache");
    s_host = host.get();
    Host::setInstance(std::move(host));
    AudioEngine::install(std::make_unique<NullAudioEngine>());
    // No network: a document that names an address starts no connection, and its request fails at
    // once, as offline.
    HttpTransport::install(NullHttpTransport::backend());

    Director* director = Director::getInstance();
    director->setRenderer(createRenderer(RendererKind::Offscreen, 1024, 768));
    director->setAnimationInterval(1.0 / 60.0);
    director->runWithScene(Scene::create());
    director->step(1.0f / 60.0f);
}

// Each input frees what it allocated before the next one starts: libFuzzer runs a full leak scan
// after every input that allocated more than it freed, and that scan cost more than the input.
void endInput(bool draw) {
    // Offline, requests and decodes end within microseconds; their hand-overs run in the frame.
    for (int i = 0;
         i < 20000 && (HttpTransport::runningWorkerCount() > 0 || AsyncImageLoader::runningWorkerCount() > 0);
         ++i)
        std::this_thread::yield();
    AutoreleasePool::getInstance().clear();
    if (draw)
        Director::getInstance()->step(1.0f / 60.0f);
    else
        Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    AutoreleasePool::getInstance().clear();
    // The host records every call; the record would grow with every input.
    if (s_host) s_host->clearCalls();
}

const std::string& scratchDir() {
    return s_scratch;
}

std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = s_scratch + "/" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

}  // namespace fuzz
