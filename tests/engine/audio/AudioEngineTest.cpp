/*
 * Checks two audio back ends, one that records calls and one that plays through SDL, and the
 * function that chooses between them. The fixture writes small sound files under a temporary root
 * and points the search paths there; tests then judge by returned ids, playing flags, recorded
 * calls and captured log lines. The installed engine and the search paths are shared by the whole
 * process, so TearDown puts both back. The SDL tests use the dummy driver and own their engine
 * directly instead of installing it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using engine::AudioEngine;
using engine::FileUtils;
using engine::NullAudioEngine;
using engine::SdlAudioEngine;
using platform_test::LogCapture;
using platform_test::TempDir;
using platform_test::writeFile;

namespace {

// A mono 16-bit PCM wav of a sine tone.
std::string sineWav(double seconds, int rate = 22050) {
    // For 0.2 s at 22050 Hz this is 4410 samples, or 8820 bytes of data at two bytes each.
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = samples * 2;
    std::string wav;
    // Writes the low byte first, as the wav format requires, whatever the byte order of the
    // machine.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xFF));
        wav.push_back(static_cast<char>(v >> 8));
    };
    wav += "RIFF";
    // The size field counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, plus the samples.
    put32(36 + dataBytes);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<uint32_t>(rate));
    // Bytes per second: one channel of two bytes per sample, so 44100 at the default rate. The
    // next two fields are the bytes per sample frame and the bits per sample.
    put32(static_cast<uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    wav += "data";
    put32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        // The cast goes through int16_t first because converting a negative double straight to an
        // unsigned type is undefined. The peak of 8000 is well inside the 16-bit range.
        put16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
    }
    return wav;
}

// Sounds live under a temporary resources root, found by relative name as in the app.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the paths are replaced below, so that TearDown can restore them.
        m_savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->createDirectory(dir / "sound");
        writeFile(dir / "sound/btn.wav", sineWav(0.2));
        writeFile(dir / "sound/bg.wav", sineWav(2.0));
        // Plain text under an mp3 name: the file is found but cannot be decoded, which is a
        // different failure from a missing file.
        writeFile(dir / "sound/broken.mp3", "this is not audio at all");
        FileUtils::getInstance()->setSearchPaths({dir.path()});
    }
    void TearDown() override {
        // Drops an engine that a test installed, so its recorded calls cannot leak into the next
        // test.
        AudioEngine::install(nullptr);
        FileUtils::getInstance()->setSearchPaths(m_savedPaths);
    }

    TempDir dir;

private:
    std::vector<std::string> m_savedPaths;
};

TEST_F(AudioTest, TheDefaultBackEndIsNullAndHeadlessRunsChooseIt) {
    // Installing null clears the engine, yet getInstance() must still return a usable one, so
    // callers need no null check.
    AudioEngine::install(nullptr);
    ASSERT_NE(AudioEngine::getInstance(), nullptr);
    EXPECT_EQ(AudioEngine::getInstance()->getName(), "null");

    LogCapture log;
    std::unique_ptr<AudioEngine> chosen = engine::createAudioEngine(true);
    EXPECT_EQ(chosen->getName(), "null");
    EXPECT_EQ(log.countContaining("null"), 1u);
}

TEST_F(AudioTest, NullBackEndRecordsEveryCallWithItsArguments) {
    auto recorder = std::make_unique<NullAudioEngine>();
    // Taken before ownership moves to install(). The pointer stays valid only while this engine is
    // the installed one.
    NullAudioEngine* audio = recorder.get();
    AudioEngine::install(std::move(recorder));
    AudioEngine* engine = AudioEngine::getInstance();

    unsigned first = engine->playEffect("sound/btn.wav");
    unsigned second = engine->playEffect("sound/btn.wav", true, 1.5f, -0.5f, 0.25f);
    // Ids must be non-zero because 0 reports failure, and distinct because stopEffect() uses them
    // to pick one playing sound.
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    engine->playBackgroundMusic("sound/bg.wav", true);
    engine->stopBackgroundMusic();

    ASSERT_EQ(audio->calls.size(), 4u);
    EXPECT_EQ(audio->calls[0].call, "playEffect");
    EXPECT_EQ(audio->calls[0].path, "sound/btn.wav");
    EXPECT_EQ(audio->calls[0].args, (std::vector<float>{0, 1, 0, 1}));  // loop, pitch, pan, gain
    EXPECT_EQ(audio->calls[0].result, first);
    EXPECT_EQ(audio->calls[1].args, (std::vector<float>{1, 1.5f, -0.5f, 0.25f}));
    EXPECT_EQ(audio->calls[2].call, "playBackgroundMusic");
    EXPECT_EQ(audio->calls[2].args, std::vector<float>{1});
    EXPECT_EQ(audio->calls[3].call, "stopBackgroundMusic");
    EXPECT_EQ(audio->calls[3].args, std::vector<float>{0});  // data kept
    EXPECT_EQ(audio->effectsPlayed(), (std::vector<std::string>{"sound/btn.wav", "sound/btn.wav"}));
    // The first effect was started without looping, so it is absent here although it was recorded
    // as played.
    EXPECT_EQ(audio->loopingEffects(), std::vector<unsigned>{second});
    engine->stopEffect(second);
    EXPECT_TRUE(audio->loopingEffects().empty());
}

TEST_F(AudioTest, NullBackEndTracksMusicThroughBackgroundAndForeground) {
    NullAudioEngine audio;
    audio.playBackgroundMusic("sound/bg.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // pauseAll() and resumeAll() stand for the trip to the background and are tracked apart from
    // the music's own pause, so resumeAll() must not undo pauseBackgroundMusic().
    audio.pauseAll();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeAll();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    // Music the app paused itself stays paused across a trip to the background.
    audio.pauseBackgroundMusic();
    audio.pauseAll();
    audio.resumeAll();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    audio.setEffectsVolume(2.0f);
    audio.setBackgroundMusicVolume(-1.0f);
    // Volumes are clamped to the range 0 to 1: 2 becomes 1 and -1 becomes 0.
    EXPECT_EQ(audio.getEffectsVolume(), 1.0f);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
}

TEST_F(AudioTest, AMissingSoundReturnsZeroAndLogsOnce) {
    NullAudioEngine audio;
    LogCapture log;
    EXPECT_EQ(audio.playEffect("sound/missing.wav"), 0u);
    EXPECT_EQ(log.countContaining("sound/missing.wav"), 1u);
    ASSERT_EQ(audio.calls.size(), 1u);  // still recorded: the app did ask for it
    EXPECT_EQ(audio.calls[0].result, 0u);

    audio.playBackgroundMusic("sound/missing.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(log.countContaining("sound/missing.mp3"), 1u);
}

// The driver variable belongs to the process and outlives a test, so it is overwritten in each
// SetUp; the fallback test leaves a bad name behind. It has to be set before open(), since SDL
// picks its driver while opening.
class SdlAudioTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Tests have no sound card; the dummy driver mixes into nothing in real time.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_F(SdlAudioTest, PlaysEffectsAndMusicOnTheDummyDriver) {
    std::unique_ptr<SdlAudioEngine> audio = SdlAudioEngine::open();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->getName(), "sdl (dummy)");

    // Loading ahead must not get in the way of the playEffect() calls that follow on the same
    // file.
    audio->preloadEffect("sound/btn.wav");
    unsigned once = audio->playEffect("sound/btn.wav");
    unsigned looping = audio->playEffect("sound/btn.wav", true, 1.0f, 0.8f, 0.5f);
    EXPECT_NE(once, 0u);
    EXPECT_NE(looping, 0u);
    EXPECT_NE(once, looping);
    // More effects at once than the mixer starts with channels.
    for (int i = 0; i < 40; ++i) EXPECT_NE(audio->playEffect("sound/btn.wav", true), 0u) << i;
    // Changed while the forty looping copies are still playing.
    audio->setEffectsVolume(0.5f);
    audio->stopEffect(looping);
    audio->stopEffect(looping);  // twice: nothing
    audio->stopEffect(12345);    // never given: nothing

    audio->playBackgroundMusic("sound/bg.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseAll();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeAll();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the mixer run a little
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("sound/bg.wav", false);  // kept data plays again
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Unlike the plain stop above, passing true also gives up the music data.
    audio->stopBackgroundMusic(true);

    // The forty looping copies were never stopped, so the sound's data may be in use at this
    // moment.
    audio->unloadEffect("sound/btn.wav");  // while copies still loop
    audio->stopAllEffects();
    EXPECT_NE(audio->playEffect("sound/btn.wav"), 0u);  // loads again
}

// The app's own sounds are mp3 files: effects and music must both decode them.
TEST_F(SdlAudioTest, DecodesTheAppsMp3Sounds) {
    // Replaces the temporary root with the app's real resources; TearDown restores the earlier
    // paths.
    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    if (!FileUtils::getInstance()->isFileExist("sound/btn.mp3") ||
        !FileUtils::getInstance()->isFileExist("sound/bg.mp3")) {
        GTEST_SKIP() << "the app's sounds are not generated yet";
    }
    std::unique_ptr<SdlAudioEngine> audio = SdlAudioEngine::open();
    ASSERT_NE(audio, nullptr);
    // Begins after open(), so that start-up messages do not break the check for an empty log.
    LogCapture log;
    EXPECT_NE(audio->playEffect("sound/btn.mp3"), 0u);
    audio->playBackgroundMusic("sound/bg.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The message is evaluated only when the check fails, and then there is a first line to show.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(SdlAudioTest, SoundsThatCannotBePlayedGiveZeroAndALogLine) {
    std::unique_ptr<SdlAudioEngine> audio = SdlAudioEngine::open();
    ASSERT_NE(audio, nullptr);
    LogCapture log;
    EXPECT_EQ(audio->playEffect("sound/missing.wav"), 0u);
    EXPECT_EQ(log.countContaining("sound/missing.wav"), 1u);
    EXPECT_EQ(audio->playEffect("sound/broken.mp3"), 0u);
    // Matches the bare file name, so the message may give either the relative or the full path.
    EXPECT_EQ(log.countContaining("broken.mp3"), 1u);
    audio->playBackgroundMusic("sound/broken.mp3", true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("sound/missing.mp3");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// An unknown driver name stands in for a device that does not open, replacing the value from
// SetUp.
TEST_F(SdlAudioTest, FallsBackToTheDummyDriverWhenTheDeviceDoesNotOpen) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    // Passing false asks for real sound. The engine that comes back must be usable on the dummy
    // driver, not null and not the recording one.
    std::unique_ptr<AudioEngine> audio = engine::createAudioEngine(false);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->getName(), "sdl (dummy)");
    // The failure may be mentioned in more than one line, while the final choice is announced
    // exactly once.
    EXPECT_GE(log.countContaining("default device"), 1u);
    EXPECT_EQ(log.countContaining("using the sdl (dummy) back end"), 1u);
    EXPECT_NE(audio->playEffect("sound/btn.wav"), 0u);
}

}  // namespace
