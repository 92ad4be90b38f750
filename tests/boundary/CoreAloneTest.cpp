// The engine's core on its own: every file of engine_core linked (the whole archive) with nothing
// but the core's own libraries, so it builds and links without SDL or libplist. Until a program
// installs its back ends the core hands out harmless ones: nothing of SDL or libplist is loaded,
// fonts lay out with fixed metrics, pictures are refused, only the null renderer is made, property
// lists are refused, and a settings file nothing can read is left as it is.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/Value.h"
#include "engine/platform/PlistReader.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Font.h"
#include "engine/render/FontBackend.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderBackends.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(CoreAlone, LoadsNothingOfSdlOrLibplist) {
    for (const char* symbol : {"SDL_Init", "TTF_Init", "IMG_Load", "Mix_OpenAudio", "plist_new_dict"})
        EXPECT_EQ(dlsym(RTLD_DEFAULT, symbol), nullptr) << symbol;
}

TEST(CoreAlone, HandsOutTheNullBackEndsUntilAProgramInstallsItsOwn) {
    EXPECT_STREQ(FontBackend::get().name(), "null");
    EXPECT_STREQ(ImageCodec::get().name(), "null");
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ImageData decoded;
    EXPECT_FALSE(Image::decode(png, sizeof png, decoded));

    auto null = createRenderer(RendererKind::Null, 300, 200);
    ASSERT_NE(null, nullptr);
    EXPECT_STREQ(null->name(), "null");
    EXPECT_EQ(createRenderer(RendererKind::Offscreen, 300, 200), nullptr);
    EXPECT_EQ(createRenderer(RendererKind::Window, 300, 200, "title"), nullptr);

    EXPECT_FALSE(PlistReader::hasBackend());
    const std::string xml = "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>";
    Value root;
    std::string error;
    EXPECT_FALSE(PlistReader::parse(xml.data(), xml.size(), root, &error));
    EXPECT_EQ(error, "no property-list reader installed");
    ValueMap map;
    map["a"] = Value(1);
    EXPECT_EQ(PlistReader::toXml(map), "");
    EXPECT_EQ(PlistReader::toBinary(map), "");
}

// Without a reader a settings file cannot be told sound or broken: it is neither set aside as
// broken nor overwritten by the next set.
TEST(CoreAlone, LeavesASettingsFileItCannotReadAsItIs) {
    TempDir dir;
    const std::string path = dir / "UserDefault.xml";
    const std::string stored =
        "<?xml version=\"1.0\"?><plist "
        "version=\"1.0\"><dict><key>voice</key><integer>2</integer></dict></plist>";
    std::ofstream(path, std::ios::binary) << stored;
    UserDefault::setStorePath(path);
    UserDefault::getInstance()->setIntegerForKey("voice", 1);
    EXPECT_EQ(readAll(path), stored);
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("voice"), 1);  // kept for this run
}
