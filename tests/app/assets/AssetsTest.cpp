// Every picture, sound, font and data file the app asks for exists under Resources/ and decodes with
// the engine's own loaders (pictures, fonts, property lists) or SDL2_mixer (sounds), including every
// file the course names for each of its characters.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/common/JsonReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

// The folder is fixed at build time by a macro. Every path in the lists below is relative to it
// and is resolved through FileUtils.
const std::string kRoot = LIANZI_RESOURCES_DIR;

// Returns the names spelled out one by one, followed by the numbered series built in the loops. A
// picture newly used by the interface has to be added here to be checked, as nothing collects the
// names from the app's code.
std::vector<std::string> interfacePictures() {
    std::vector<std::string> paths = {
        "data/qiaolumen/common/btn_bg.png",
        "data/qiaolumen/common/btn_bg_d.png",
        "data/qiaolumen/common/btn_retry.png",
        "data/qiaolumen/common/btn_retry_d.png",
        "data/qiaolumen/common/confirmBackBtn@2x~ipad.png",
        "data/qiaolumen/common/confirmBackBtn_d@2x~ipad.png",
        "data/qiaolumen/common/historyBtn@2x~ipad.png",
        "data/qiaolumen/common/historyBtn_d@2x~ipad.png",
        "data/qiaolumen/common/historyBubbleBlue_down@2x~ipad.png",
        "data/qiaolumen/common/historyBubbleBlue_up@2x~ipad.png",
        "data/qiaolumen/common/historyBubbleWhite_down@2x~ipad.png",
        "data/qiaolumen/common/historyBubbleWhite_up@2x~ipad.png",
        "data/qiaolumen/common/letter_image_bg.png",
        "data/qiaolumen/common/nextBtn@2x~ipad.png",
        "data/qiaolumen/common/nextBtn_d@2x~ipad.png",
        "data/qiaolumen/common/practiceBtn-03-s2@2x~ipad.png",
        "data/qiaolumen/common/practiceBtn-03@2x~ipad.png",
        "data/qiaolumen/common/practiceCloseBtn@2x~ipad.png",
        "data/qiaolumen/common/practiceCloseBtn_d@2x~ipad.png",
        "data/qiaolumen/common/preBtn@2x~ipad.png",
        "data/qiaolumen/common/preBtn_d@2x~ipad.png",
        "data/qiaolumen/common/writing_guide_point_animating@2x~ipad.png",
        "data/qiaolumen/common/writing_guide_point_end@2x~ipad.png",
        "data/qiaolumen/common/writing_guide_point_middle@2x~ipad.png",
        "data/qiaolumen/common/writing_guide_point_start@2x~ipad.png",
        "data/qiaolumen/common/writing_sheet_bg@2x~ipad.png",
        "ui/common/GK_beijing.png",
        "ui/common/alert_bg.png",
        "ui/common/cover_defult.png",
        "ui/common/main_bg.png",
        "ui/common/page_dot_sel.png",
        "ui/common/page_dot_unsel.png",
        "ui/common/player_reopen.png",
        "ui/common/player_reopen_h.png",
        "ui/common/qiqiu.png",
        "ui/ipad/GK_line.png",
        "ui/ipad/GK_stage_finish.png",
        "ui/ipad/GK_stage_playing.png",
        "ui/ipad/mainmenu/FM_btn_kaishi.png",
        "ui/ipad/mainmenu/FM_btn_kaishi_sel.png",
        "ui/iphone/GK_line.png",
        "ui/iphone/GK_stage_finish.png",
        "ui/iphone/GK_stage_playing.png",
        "ui/iphone/mainmenu/FM_btn_kaishi.png",
        "ui/iphone/mainmenu/FM_btn_kaishi_sel.png",
        "ui/loadanimate/loading_bg.png",
        "ui/logo_qiaolumen.png",
        "ui/navibar/back.png",
        "ui/navibar/back_d.png",
        "ui/navibar/bg.png",
    };
    // Numbers run from 1 to 3 for both series, which gives six files.
    for (int i = 1; i <= 3; ++i) {
        paths.push_back("data/qiaolumen/common/animate/Animation_element_fireworks" + std::to_string(i) +
                        "@2x~ipad.png");
        paths.push_back("data/qiaolumen/common/animate/Animation_element_objectB" + std::to_string(i) +
                        "@2x~ipad.png");
    }
    // Counts from 0 to 67 inclusive, 68 frames, with no leading zeros: loading_animate0.png up to
    // loading_animate67.png.
    for (int i = 0; i <= 67; ++i)
        paths.push_back("ui/loadanimate/loading_animate" + std::to_string(i) + ".png");
    // Only looks 2 and 3 are asked for, so the six names run from btn_number_1_2 to
    // btn_number_3_3.
    for (int n = 1; n <= 3; ++n)
        for (int look = 2; look <= 3; ++look)
            paths.push_back("data/qiaolumen/common/btn_number_" + std::to_string(n) + "_" +
                            std::to_string(look) + "@2x~ipad.png");
    return paths;
}

// Sounds not tied to a character; the sound test copies this list and adds the course's own files
// to it.
const std::vector<std::string> kInterfaceSounds = {
    "data/qiaolumen/sound/se_button.wav",
    "data/qiaolumen/sound/se_correct.wav",
    "data/qiaolumen/sound/se_correct_stroke.wav",
    "data/qiaolumen/sound/se_wrong.wav",
    "sound/btn.mp3",
    "sound/bg.mp3",
};

// Cuts at the first place the marker occurs and drops everything from there on. Text without the
// marker comes back whole, so a name that has no suffix is still usable.
std::string cutBefore(const std::string& text, const std::string& marker) {
    size_t at = text.find(marker);
    return at == std::string::npos ? text : text.substr(0, at);
}

// The files one character of the course names, by the course's own naming rules.
std::vector<std::string> courseFiles(const std::string& key, const ValueMap& entry, bool sounds) {
    // Two names are derived for a character: the base from its background picture and the stem
    // from its key. With a key "a_cn" the stem is "a"; sounds and the element picture use the
    // stem, while the stroke and thumbnail pictures use the full key.
    const ValueMap& ipad = entry.at("iPad").asValueMap();
    // The extension has to go because "@2x~ipad.png" is added later: "b.png" becomes "b" and then
    // "b@2x~ipad.png".
    std::string base = cutBefore(ipad.at("bg_image_name").asString(), ".png");
    std::string stem = cutBefore(key, "_cn");
    const std::string d = "data/qiaolumen";
    // One call gives either the two sounds or the four pictures, so each test decodes only its own
    // kind.
    if (sounds)
        return {d + "/sound/pronunciation_pth_" + stem + ".mp3",
                d + "/sound/pronunciation_canton_" + stem + ".mp3"};
    return {d + "/letter/" + base + "@2x~ipad.png", d + "/letter/letter_stroke_" + key + "@2x~ipad.png",
            d + "/letter_thumb/L_" + key + "@2x~ipad.png",
            d + "/letter_image/element_" + stem + "@2x~ipad.png"};
}

// Shared ground for the tests: the search path is set before each one, and both helpers depend on
// it because they pass relative names to FileUtils.
class Assets : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->setSearchPaths({kRoot}); }

    // The size is asked for only after loading has succeeded. A picture that loads with no width
    // or no height counts as a failure too.
    static bool decodesAsPicture(const std::string& path) {
        Image* image = Image::create();
        return image->initWithImageFile(FileUtils::getInstance()->fullPathForFilename(path)) &&
               image->getWidth() > 0 && image->getHeight() > 0;
    }

    // Reads the property list anew at each call and returns it by value, so callers share nothing
    // and keep their own copy.
    ValueMap course() const {
        return FileUtils::getInstance()->getValueMapFromFile("data/qiaolumen/LetterStructure~ipad.plist");
    }
};

TEST_F(Assets, EveryInterfacePictureDecodes) {
    // EXPECT lets the loop go on after a bad picture, and the trace adds its path, so one run
    // lists all the failures.
    for (const std::string& path : interfacePictures()) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(decodesAsPicture(path));
    }
}

TEST_F(Assets, CourseHasAtLeast300CharactersWithEveryPicture) {
#if defined(__SANITIZE_THREAD__)
    // Decoding 1,300 pictures runs single-threaded and takes minutes under ThreadSanitizer; the
    // plain and AddressSanitizer suites decode them all.
    GTEST_SKIP() << "no threads to check here";
#endif
    ValueMap root = course();
    // A course that failed to load would leave the loop with nothing to do and the test would
    // pass. With 300 characters at four pictures each, at least 1200 files are decoded.
    ASSERT_GE(root.size(), 300u);
    for (const auto& [key, value] : root) {
        for (const std::string& path : courseFiles(key, value.asValueMap(), false)) {
            SCOPED_TRACE(path);
            EXPECT_TRUE(decodesAsPicture(path));
        }
    }
}

TEST_F(Assets, EverySoundDecodes) {
    // The hint must come before the audio subsystem starts, as the driver is chosen then. The
    // dummy driver lets the test run on a machine without a sound device.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    // The mixer converts each sound to the format of the open device, so the device is opened
    // before the first load: 22050 Hz, 16 bits, one channel.
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    std::vector<std::string> sounds = kInterfaceSounds;
    // The map returned by course() is a temporary, but the range-for keeps it alive until the
    // outer loop ends, so the references into it stay valid.
    for (const auto& [key, value] : course())
        for (const std::string& path : courseFiles(key, value.asValueMap(), true)) sounds.push_back(path);
    for (const std::string& path : sounds) {
        SCOPED_TRACE(path);
        std::string full = FileUtils::getInstance()->fullPathForFilename(path);
        // An empty path means the file was not found; stopping here keeps that apart from a file
        // that is found but does not decode.
        ASSERT_FALSE(full.empty());
        // Despite its name, this call also reads MP3. It decodes the whole sound into memory, so
        // the length checked below is that of the decoded samples in bytes, not the file's size.
        Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
        EXPECT_NE(chunk, nullptr) << Mix_GetError();
        // EXPECT does not stop on a null chunk, so the guard is needed before its length is read.
        // Freeing each chunk here keeps only one decoded sound in memory at a time.
        if (chunk) {
            EXPECT_GT(chunk->alen, 0u);
            Mix_FreeChunk(chunk);
        }
    }
    // Shut down in the reverse order of the start: device, mixer, then SDL's audio subsystem. The
    // chunks are already freed by then, as they must be before the device closes.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(Assets, FontLoadsAndMeasuresChineseText) {
    // Stands before the label is created and lives until the test ends, so it covers the whole
    // measurement.
    lianzi::test::Headless headless(1024, 768);
    // Looks for the font first, so a missing file is reported as such and not as a wrong text
    // size.
    ASSERT_FALSE(FileUtils::getInstance()->fullPathForFilename("fonts/hkww.ttf").empty());
    Label* label = Label::createWithTTF("练字记录", "fonts/hkww.ttf", 48);
    ASSERT_NE(label, nullptr);
    // Four characters at size 48 would take about 192 if each were as wide as the font size. The
    // bound of 4 * 30 = 120 leaves room for the font's own measures, yet fails if the text comes
    // out empty or much too narrow.
    EXPECT_GT(label->getContentSize().width, 4 * 30.0f);
    EXPECT_GT(label->getContentSize().height, 30.0f);
}

TEST_F(Assets, DataDocumentsParse) {
    ValueMap particles = FileUtils::getInstance()->getValueMapFromFile("ui/main_bg_effect2.plist");
    // Looking for a key the particle effect needs tells a list with content from an empty map.
    EXPECT_TRUE(particles.contains("maxParticles"));
    for (const char* stations : {"ui/ipad/line_point.json", "ui/iphone/line_point.json"}) {
        SCOPED_TRACE(stations);
        std::string text = FileUtils::getInstance()->getStringFromFile(stations);
        JsonValue root;
        std::string errors;
        // The parser's message is printed on failure, and the test stops before an unparsed root
        // is indexed.
        ASSERT_TRUE(readJson(text, root, &errors)) << errors;
        // Both layouts must hold the same 25 points, so a change to one file has to be made in the
        // other too.
        EXPECT_EQ(root["points"].size(), 25u);
    }
}

}  // namespace
