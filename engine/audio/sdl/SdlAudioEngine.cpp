/*
 * Plays effects and one music track through SDL2_mixer, with all mutable state held in one State
 * object. Opening tries the default device, then SDL's dummy driver. An effect goes from resolved
 * path to cached chunk to mixer channel, and the channel's slot records the id and gain that later
 * stop and volume calls look up. Music is a single loaded track, reused when the same path is
 * played again. Two flags remember what pauseAll paused, so that resumeAll restores no more than
 * that.
 */
#include "engine/audio/sdl/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/audio/null/NullAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkBytes = 1024;
constexpr int kInitialMixChannels = 16;
constexpr int kMaxMixChannels = 128;

// Opens the audio subsystem and the mixer on whatever driver SDL picks now.
bool openMixer(const char* attempt) {
    // SDL counts subsystem inits, so each success here needs one quit: on the failure path below,
    // or in the destructor once an engine exists.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("AudioEngine: no SDL audio (%s): %s", attempt, SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) != 0) {
        log("AudioEngine: cannot open the audio device (%s, driver %s): %s", attempt,
            SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none", Mix_GetError());
        // Without this quit the audio subsystem would stay up on the driver that failed, and the
        // second attempt would not pick a driver anew from the hint.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

int mixerVolume(float volume) {
    // Scales 0..1 to the mixer's integer range, where MIX_MAX_VOLUME is 128: 0.25 gives 32.
    // Callers pass values already clamped, since nothing is limited here.
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

}  // namespace

// The two channel vectors are indexed by mixer channel number and must stay as long as the mixer's
// channel pool. Chunks and music are owned here as raw pointers, and the engine's destructor frees
// them.
struct SdlAudioEngine::State {
    std::string driver;
    std::map<std::string, Mix_Chunk*> chunks;  // by full path
    // Per mixer channel: the id of the effect last started on it and its own gain.
    std::vector<unsigned> channelIds;
    std::vector<float> channelGains;
    unsigned nextId = 1;

    Mix_Music* music = nullptr;
    std::string musicPath;  // full path of `music`
    bool musicPausedByPauseAll = false;
    bool effectsPausedByPauseAll = false;
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;

    // Decodes on first use and returns the cached chunk afterwards. A failed decode is not cached,
    // so the next request tries the file again.
    Mix_Chunk* chunkFor(const std::string& fullPath) {
        auto it = chunks.find(fullPath);
        if (it != chunks.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
        if (!chunk) {
            log("AudioEngine: cannot decode %s: %s", fullPath.c_str(), Mix_GetError());
            return nullptr;
        }
        chunks.emplace(fullPath, chunk);
        return chunk;
    }

    // Resizes the mixer's pool and both vectors together. Existing slots keep their values; new
    // ones start with id 0, meaning no effect, and gain 1.
    void allocateChannels(int count) {
        Mix_AllocateChannels(count);
        channelIds.resize(static_cast<size_t>(count), 0);
        channelGains.resize(static_cast<size_t>(count), 1.0f);
    }

    // Id 0 marks an empty slot, so it is rejected before the search or it would match the first
    // unused channel. A slot keeps its id after the sound ends by itself, until another effect
    // reuses the channel; from then on the old id is not found and cannot stop the newer sound.
    int channelOf(unsigned id) const {
        if (id == 0) return -1;
        for (size_t channel = 0; channel < channelIds.size(); ++channel) {
            if (channelIds[channel] == id) return static_cast<int>(channel);
        }
        return -1;
    }
};

std::unique_ptr<SdlAudioEngine> SdlAudioEngine::open() {
    int decoders = Mix_Init(MIX_INIT_MP3);
    // A missing mp3 decoder is logged but does not prevent opening, as wav effects can still play.
    if (!(decoders & MIX_INIT_MP3)) log("AudioEngine: no mp3 decoder: %s", Mix_GetError());

    bool opened = openMixer("default device");
    if (!opened) {
        // No sound card or sound server: the dummy driver consumes the mix in real time, so
        // playback, looping and timing behave as on a device, only nothing is heard.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = openMixer("dummy driver");
        // The next open (after a device appears, say) tries the real device again.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (!opened) {
        // Balances Mix_Init above; openMixer has already undone its own part.
        Mix_Quit();
        return nullptr;
    }
    auto state = std::make_unique<State>();
    const char* driver = SDL_GetCurrentAudioDriver();
    state->driver = driver ? driver : "unknown";
    state->allocateChannels(kInitialMixChannels);
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<SdlAudioEngine>(new SdlAudioEngine(std::move(state)));
}

SdlAudioEngine::SdlAudioEngine(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// Playback halts before the data it reads is freed, and chunks and music are freed while the mixer
// is still open. The last three calls undo the opening steps in reverse order.
SdlAudioEngine::~SdlAudioEngine() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : m_state->chunks) Mix_FreeChunk(entry.second);
    if (m_state->music) Mix_FreeMusic(m_state->music);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioEngine::getName() const {
    return "sdl (" + m_state->driver + ")";
}

unsigned SdlAudioEngine::doPlayEffect(const std::string& path, bool loop, float /*pitch*/, float pan,
                                      float gain) {
    std::string full = resolveSound(path);
    if (full.empty()) return 0;
    Mix_Chunk* chunk = m_state->chunkFor(full);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    // The pool doubles from 16 through 32 and 64 to 128. At 128 no more channels are added and the
    // effect is dropped with a log line.
    if (channel < 0 && static_cast<int>(m_state->channelIds.size()) < kMaxMixChannels) {
        // Every channel is busy: grow the pool rather than drop the sound.
        m_state->allocateChannels(
            std::min(kMaxMixChannels, static_cast<int>(m_state->channelIds.size()) * 2));
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0 || channel >= static_cast<int>(m_state->channelIds.size())) {
        log("AudioEngine: no free channel for %s: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    // Channels are reused, so set everything the previous effect on this channel may have changed.
    float clampedPan = std::max(-1.0f, std::min(1.0f, std::isnan(pan) ? 0.0f : pan));
    // The side panned away from is turned down while the other stays full: pan 0.5 gives left 128
    // and right 255, pan 0 gives 255 on both.
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - clampedPan)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + clampedPan)));
    Mix_SetPanning(channel, left, right);
    float channelGain = clampVolume(gain);
    // The gain is stored apart from the effects volume so that setEffectsVolume can recompute the
    // product later: gain 0.5 at effects volume 0.5 sets the channel to 32.
    m_state->channelGains[static_cast<size_t>(channel)] = channelGain;
    Mix_Volume(channel, mixerVolume(channelGain * m_state->effectsVolume));
    unsigned id = m_state->nextId++;
    // Skips 0 when the counter wraps, because 0 means failure to callers and an empty slot in
    // channelIds.
    if (m_state->nextId == 0) m_state->nextId = 1;
    m_state->channelIds[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlAudioEngine::stopEffect(unsigned id) {
    int channel = m_state->channelOf(id);
    if (channel >= 0) {
        Mix_HaltChannel(channel);
        m_state->channelIds[static_cast<size_t>(channel)] = 0;
    }
}

void SdlAudioEngine::stopAllEffects() {
    Mix_HaltChannel(-1);
    std::fill(m_state->channelIds.begin(), m_state->channelIds.end(), 0);
}

void SdlAudioEngine::preloadEffect(const std::string& path) {
    std::string full = resolveSound(path);
    if (!full.empty()) m_state->chunkFor(full);
}

void SdlAudioEngine::unloadEffect(const std::string& path) {
    // Looks the path up directly instead of through resolveSound, so a file that is gone does not
    // produce the not-found log line.
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    auto it = m_state->chunks.find(full);
    if (it == m_state->chunks.end()) return;
    for (size_t channel = 0; channel < m_state->channelIds.size(); ++channel) {
        if (Mix_GetChunk(static_cast<int>(channel)) == it->second) {
            Mix_HaltChannel(static_cast<int>(channel));
            m_state->channelIds[channel] = 0;
        }
    }
    Mix_FreeChunk(it->second);
    m_state->chunks.erase(it);
}

void SdlAudioEngine::doPlayBackgroundMusic(const std::string& path, bool loop) {
    std::string full = resolveSound(path);
    if (full.empty()) return;
    if (!m_state->music || full != m_state->musicPath) {
        // The new track is loaded before the old one is halted, so a file that cannot be decoded
        // leaves the current music playing. Replaying the loaded path skips this block and
        // restarts the same data.
        Mix_Music* music = Mix_LoadMUS(full.c_str());
        if (!music) {
            log("AudioEngine: cannot decode %s: %s", full.c_str(), Mix_GetError());
            return;
        }
        Mix_HaltMusic();
        if (m_state->music) Mix_FreeMusic(m_state->music);
        m_state->music = music;
        m_state->musicPath = full;
    }
    Mix_VolumeMusic(mixerVolume(m_state->musicVolume));
    // Mix_PlayMusic counts plays, not repeats: -1 is for ever, 1 is once.
    if (Mix_PlayMusic(m_state->music, loop ? -1 : 1) != 0) {
        log("AudioEngine: cannot play %s: %s", full.c_str(), Mix_GetError());
    }
    m_state->musicPausedByPauseAll = false;
}

void SdlAudioEngine::doStopBackgroundMusic(bool releaseData) {
    Mix_HaltMusic();
    m_state->musicPausedByPauseAll = false;
    // When the data is kept, music and musicPath stay set together, and the next play of that path
    // needs no load.
    if (releaseData && m_state->music) {
        Mix_FreeMusic(m_state->music);
        m_state->music = nullptr;
        m_state->musicPath.clear();
    }
}

void SdlAudioEngine::pauseBackgroundMusic() {
    Mix_PauseMusic();
    // An explicit pause or resume by the app overrides pauseAll: with the flag cleared, resumeAll
    // leaves the music as the app set it.
    m_state->musicPausedByPauseAll = false;
}

void SdlAudioEngine::resumeBackgroundMusic() {
    Mix_ResumeMusic();
    m_state->musicPausedByPauseAll = false;
}

bool SdlAudioEngine::isBackgroundMusicPlaying() const {
    // The mixer still reports paused music as playing, hence the second test.
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
    m_state->musicVolume = clampVolume(volume);
    Mix_VolumeMusic(mixerVolume(m_state->musicVolume));
}

float SdlAudioEngine::getBackgroundMusicVolume() const {
    return m_state->musicVolume;
}

void SdlAudioEngine::setEffectsVolume(float volume) {
    m_state->effectsVolume = clampVolume(volume);
    // Idle channels are updated too, which does no harm because doPlayEffect sets the volume again
    // on each start.
    for (size_t channel = 0; channel < m_state->channelGains.size(); ++channel) {
        Mix_Volume(static_cast<int>(channel),
                   mixerVolume(m_state->channelGains[channel] * m_state->effectsVolume));
    }
}

float SdlAudioEngine::getEffectsVolume() const {
    return m_state->effectsVolume;
}

void SdlAudioEngine::pauseAll() {
    // A second pauseAll finds the music already paused and leaves the flag from the first one set,
    // so one resumeAll still resumes it.
    if (isBackgroundMusicPlaying()) {
        Mix_PauseMusic();
        m_state->musicPausedByPauseAll = true;
    }
    Mix_Pause(-1);
    m_state->effectsPausedByPauseAll = true;
}

void SdlAudioEngine::resumeAll() {
    if (m_state->musicPausedByPauseAll) Mix_ResumeMusic();
    m_state->musicPausedByPauseAll = false;
    if (m_state->effectsPausedByPauseAll) Mix_Resume(-1);
    m_state->effectsPausedByPauseAll = false;
}

// Only builds the engine and hands over ownership; making it current is left to
// AudioEngine::install.
std::unique_ptr<AudioEngine> createAudioEngine(bool headless) {
    std::unique_ptr<AudioEngine> engine;
    // Headless runs never touch a device. Otherwise the real device first, then SDL's dummy
    // driver (inside SdlAudioEngine::open), and silence only when SDL cannot open audio at all.
    if (!headless) engine = SdlAudioEngine::open();
    if (!engine) engine = std::make_unique<NullAudioEngine>();
    log("AudioEngine: using the %s back end", engine->getName().c_str());
    return engine;
}

}  // namespace engine
