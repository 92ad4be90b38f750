#include "engine/audio/AudioEngine.h"

#include "engine/audio/null/NullAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

std::unique_ptr<AudioEngine>& installed() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}

}  // namespace

AudioEngine::~AudioEngine() = default;

AudioEngine* AudioEngine::getInstance() {
    auto& engine = installed();
    if (!engine) engine = std::make_unique<NullAudioEngine>();
    return engine.get();
}

void AudioEngine::install(std::unique_ptr<AudioEngine> engine) {
    // Destroy the old back end before the new one is in place, so two never hold the device.
    installed().reset();
    installed() = engine ? std::move(engine) : std::make_unique<NullAudioEngine>();
}

std::string AudioEngine::resolveSound(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty() || !FileUtils::getInstance()->isFileExist(full)) {
        log("AudioEngine: sound not found: %s", path.c_str());
        return std::string();
    }
    return full;
}

float AudioEngine::clampVolume(float volume) {
    if (!(volume >= 0.0f)) return 0.0f;  // NaN too
    return volume > 1.0f ? 1.0f : volume;
}

}  // namespace engine
