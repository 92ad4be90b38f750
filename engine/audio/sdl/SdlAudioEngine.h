#pragma once
// SDL2_mixer back end (wav, mp3). It cannot change pitch (SDL2_mixer has no rate control), so the
// pitch argument is ignored; pan and gain are applied per effect. Effects share a pool of mixer
// channels that grows when all are busy.

#include <memory>
#include <string>

#include "engine/audio/AudioEngine.h"

namespace engine {

class SdlAudioEngine : public AudioEngine {
public:
    // Opens the default audio device; where that fails, SDL's dummy driver. nullptr (and a log
    // line per attempt) when neither opens.
    static std::unique_ptr<SdlAudioEngine> open();
    ~SdlAudioEngine() override;

    std::string getName() const override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override;
    void pauseAll() override;
    void resumeAll() override;

protected:
    unsigned doPlayEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void doPlayBackgroundMusic(const std::string& path, bool loop) override;
    void doStopBackgroundMusic(bool releaseData) override;

private:
    struct State;
    explicit SdlAudioEngine(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// Chooses the back end at start-up and logs its name (for the programs that play sound with SDL).
// headless gives the null back end. Otherwise SDL2_mixer on the default audio device; where none
// opens (no sound card, no sound server), SDL's dummy driver, which plays into nothing but keeps
// timing and decoding real; and when even that fails, the null back end.
std::unique_ptr<AudioEngine> createAudioEngine(bool headless);

}  // namespace engine
