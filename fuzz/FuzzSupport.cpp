#include "fuzz/FuzzSupport.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/host/Host.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace fuzz {

namespace {

std::string s_scratch;

void removeScratch() {
    std::error_code ec;
    if (!s_scratch.empty()) std::filesystem::remove_all(s_scratch, ec);
}

}  // namespace

void initEngine() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    // No display or sound card: the offscreen renderer and the null audio engine.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setLogSink([](const std::string&) {});

    char pattern[] = "/tmp/lianzi-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    s_scratch = dir ? dir : "/tmp";
    std::filesystem::create_directories(s_scratch + "/data");
    std::filesystem::create_directories(s_scratch + "/cache");
    std::atexit(removeScratch);

    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    FileUtils::getInstance()->setWritablePath(s_scratch + "/data");
    auto host = std::make_unique<RecordingHost>();
    host->setString("getCachePath", s_scratch + "/cache");
    Host::setInstance(std::move(host));
    AudioEngine::install(std::make_unique<NullAudioEngine>());

    Director* director = Director::getInstance();
    director->setRenderer(SdlRenderer::createOffscreen(1024, 768));
    director->setAnimationInterval(1.0 / 60.0);
    director->runWithScene(Scene::create());
    director->step(1.0f / 60.0f);
}

void endInput() {
    AutoreleasePool::getInstance().clear();
    Director::getInstance()->step(1.0f / 60.0f);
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
