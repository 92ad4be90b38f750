#pragma once
// Sound effects and one background music track. The process has one audio engine, installed at
// start-up (SDL2_mixer in the app, a recording null back end in tests and headless runs); until
// one is installed getInstance() hands out a null back end, so callers never check for audio.
// Paths are resolved on the FileUtils search path. A sound that cannot be found or decoded logs
// one line and plays nothing (playEffect returns 0); nothing here throws. Main thread only.

#include <memory>
#include <string>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine();

    // The installed back end; never null.
    static AudioEngine* getInstance();
    // Replaces the back end (the old one stops and is destroyed); nullptr installs a null one.
    static void install(std::unique_ptr<AudioEngine> engine);

    // The back end's name for the log: "null", or "sdl (<SDL audio driver>)" such as "sdl (dummy)".
    virtual std::string getName() const = 0;

    // Effects. pitch is a playback-rate factor (1 = as recorded), pan runs from -1 (left) to 1
    // (right), gain from 0 to 1 on top of the effects volume. Returns an id for stopEffect (never
    // 0 for a sound that plays), or 0 when the sound cannot be played.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) {
        return doPlayEffect(path, loop, pitch, pan, gain);
    }
    virtual void stopEffect(unsigned id) = 0;  // an id that has ended or was never given: nothing
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;  // decode now so the first play is quick
    virtual void unloadEffect(const std::string& path) = 0;   // stops its playing copies first

    // Background music: one track at a time; playing another replaces it. loop plays it for ever.
    void playBackgroundMusic(const std::string& path, bool loop = false) {
        doPlayBackgroundMusic(path, loop);
    }
    // releaseData frees the decoded track; otherwise it stays loaded for the next play.
    void stopBackgroundMusic(bool releaseData = false) { doStopBackgroundMusic(releaseData); }
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;  // false while paused

    // Volumes from 0 to 1 (clamped); the effects volume applies to playing effects at once.
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getBackgroundMusicVolume() const = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;

    // Going to the background and back: pauses everything that plays; resumeAll resumes only what
    // pauseAll paused (music the app paused itself stays paused).
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;

protected:
    AudioEngine() = default;
    virtual unsigned doPlayEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void doPlayBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void doStopBackgroundMusic(bool releaseData) = 0;

    // The full path of a sound, or "" after logging "AudioEngine: sound not found: <path>".
    static std::string resolveSound(const std::string& path);
    static float clampVolume(float volume);
};

}  // namespace engine
