/*
 * Keeps a log of requests together with a small model of what would be sounding. Requests are
 * logged with the caller's raw arguments, while the model holds the looping effect ids, the music
 * path, the volumes and two pause flags. The second flag tells resumeAll whether the current pause
 * is one it may undo.
 */
#include "engine/audio/null/NullAudioEngine.h"

#include <algorithm>

namespace engine {

std::vector<NullAudioEngine::Call> NullAudioEngine::callsOf(const std::string& call) const {
    std::vector<Call> result;
    for (const auto& c : calls) {
        if (c.call == call) result.push_back(c);
    }
    return result;
}

std::vector<std::string> NullAudioEngine::effectsPlayed() const {
    std::vector<std::string> result;
    for (const auto& c : calls) {
        if (c.call == "playEffect") result.push_back(c.path);
    }
    return result;
}

void NullAudioEngine::record(const char* call, const std::string& path, std::vector<float> args,
                             unsigned result) {
    calls.push_back({call, path, std::move(args), result});
}

unsigned NullAudioEngine::doPlayEffect(const std::string& path, bool loop, float pitch, float pan,
                                       float gain) {
    // A sound that does not resolve uses up no id: found, missing, found returns 1, 0, 2 on a new
    // engine.
    unsigned id = resolveSound(path).empty() ? 0 : m_nextId++;
    record("playEffect", path, {loop ? 1.0f : 0.0f, pitch, pan, gain}, id);
    if (id != 0 && loop) m_loopingEffects.push_back(id);
    return id;
}

void NullAudioEngine::stopEffect(unsigned id) {
    record("stopEffect", "", {static_cast<float>(id)});
    // An unknown or already stopped id removes nothing, though the call is still logged.
    m_loopingEffects.erase(std::remove(m_loopingEffects.begin(), m_loopingEffects.end(), id),
                           m_loopingEffects.end());
}

void NullAudioEngine::stopAllEffects() {
    record("stopAllEffects", "", {});
    m_loopingEffects.clear();
}

void NullAudioEngine::preloadEffect(const std::string& path) {
    record("preloadEffect", path, {});
    // The result is dropped; the lookup is made for the line it logs when the sound is missing.
    resolveSound(path);
}

void NullAudioEngine::unloadEffect(const std::string& path) {
    record("unloadEffect", path, {});
}

void NullAudioEngine::doPlayBackgroundMusic(const std::string& path, bool loop) {
    record("playBackgroundMusic", path, {loop ? 1.0f : 0.0f});
    if (resolveSound(path).empty()) return;  // whatever played before goes on
    m_musicPath = path;
    m_musicPaused = false;
    m_pausedByPauseAll = false;
}

void NullAudioEngine::doStopBackgroundMusic(bool releaseData) {
    record("stopBackgroundMusic", "", {releaseData ? 1.0f : 0.0f});
    m_musicPath.clear();
    m_musicPaused = false;
    m_pausedByPauseAll = false;
}

void NullAudioEngine::pauseBackgroundMusic() {
    record("pauseBackgroundMusic", "", {});
    if (!m_musicPath.empty()) m_musicPaused = true;
    // An explicit pause takes over from pauseAll: after pauseAll, pauseBackgroundMusic and
    // resumeAll, the music is still paused.
    m_pausedByPauseAll = false;
}

void NullAudioEngine::resumeBackgroundMusic() {
    record("resumeBackgroundMusic", "", {});
    m_musicPaused = false;
    m_pausedByPauseAll = false;
}

bool NullAudioEngine::isBackgroundMusicPlaying() const {
    return !m_musicPath.empty() && !m_musicPaused;
}

void NullAudioEngine::setBackgroundMusicVolume(float volume) {
    // The log keeps the raw value and the state the clamped one: 1.5 is recorded as 1.5 but read
    // back as 1.
    record("setBackgroundMusicVolume", "", {volume});
    m_musicVolume = clampVolume(volume);
}

void NullAudioEngine::setEffectsVolume(float volume) {
    record("setEffectsVolume", "", {volume});
    m_effectsVolume = clampVolume(volume);
}

void NullAudioEngine::pauseAll() {
    record("pauseAll", "", {});
    // A second pauseAll finds the music paused and leaves the flag set, so one resumeAll still
    // brings it back.
    if (isBackgroundMusicPlaying()) {
        m_musicPaused = true;
        m_pausedByPauseAll = true;
    }
}

void NullAudioEngine::resumeAll() {
    record("resumeAll", "", {});
    if (m_pausedByPauseAll) m_musicPaused = false;
    m_pausedByPauseAll = false;
}

}  // namespace engine
