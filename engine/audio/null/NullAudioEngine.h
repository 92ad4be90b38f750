#pragma once
// The silent back end: plays nothing and records every call, so tests can check which sounds the
// app asked for. It keeps the state a caller can observe (effect ids, whether music plays,
// volumes, what pauseAll paused) as a real back end would. A sound that is not on the search
// path is recorded too, then logged, and playEffect returns 0 for it.

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace engine {

class NullAudioEngine : public AudioEngine {
public:
    struct Call {
        std::string call;  // the method's name, e.g. "playEffect"
        std::string path;  // the path as the caller gave it ("" when the call has none)
        // Numeric arguments in order: playEffect {loop, pitch, pan, gain}; playBackgroundMusic
        // {loop}; stopBackgroundMusic {releaseData}; stopEffect {id}; set...Volume {volume}.
        std::vector<float> args;
        unsigned result = 0;  // playEffect: the id returned
    };
    std::vector<Call> calls;

    // The recorded calls of one method, in order.
    std::vector<Call> callsOf(const std::string& call) const;
    // The paths of every playEffect call, in order.
    std::vector<std::string> effectsPlayed() const;
    void clearCalls() { calls.clear(); }

    std::string getName() const override { return "null"; }
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override { return m_musicVolume; }
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return m_effectsVolume; }
    void pauseAll() override;
    void resumeAll() override;

    // What is playing now, for tests: looping effects stay until stopped, one-shot effects are
    // treated as finished at once.
    const std::vector<unsigned>& loopingEffects() const { return m_loopingEffects; }
    const std::string& backgroundMusicPath() const { return m_musicPath; }

protected:
    unsigned doPlayEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void doPlayBackgroundMusic(const std::string& path, bool loop) override;
    void doStopBackgroundMusic(bool releaseData) override;

private:
    void record(const char* call, const std::string& path, std::vector<float> args, unsigned result = 0);
    unsigned m_nextId = 1;
    std::vector<unsigned> m_loopingEffects;
    std::string m_musicPath;  // "" when no music is playing or paused
    bool m_musicPaused = false;
    bool m_pausedByPauseAll = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

}  // namespace engine
