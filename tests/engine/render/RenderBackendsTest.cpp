// The render side's back ends as installed at run time: the null renderer, the null font back end
// and the null picture codec behave as complete back ends, and installing nothing gives the real
// font and picture back ends again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/FontBackend.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/null/NullFontBackend.h"
#include "engine/render/null/NullImageCodec.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/render/sdl/SdlBackends.h"

using namespace engine;

namespace {

// The directory macro must expand to a string literal, because it is joined to the path at compile
// time. The file has to exist even for the null back end: a font whose file is missing fails to
// open there too.
constexpr const char* kAppFont = LIANZI_RESOURCES_DIR "/fonts/hkww.ttf";

// Four corners in order around a 10 x 10 square, none repeated, so drawing the whole square takes
// an index list.
std::vector<V2F_C4B> quad() {
    const Color4B red(255, 0, 0, 255);
    return {{Vec2(0, 0), red}, {Vec2(10, 0), red}, {Vec2(10, 10), red}, {Vec2(0, 10), red}};
}

}  // namespace

TEST(NullRenderer, CountsTheTrianglesItIsGivenAndMakesNoTexturesOrPixels) {
    NullRenderer renderer(Size(640, 480));
    EXPECT_EQ(renderer.getOutputSize(), Size(640, 480));
    const std::vector<V2F_C4B> v = quad();
    // Two triangles that share the diagonal from (10, 0) to (0, 10), corners 1 and 3.
    const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
    renderer.beginFrame(Color4B(0, 0, 0, 255));
    renderer.drawTriangles(v.data(), v.size(), indices, 6, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    renderer.drawTriangles(v.data(), 3, nullptr, 0, BlendFunc::DISABLE);  // three by three
    renderer.drawTriangles(v.data(), 2, nullptr, 0, BlendFunc::DISABLE);  // too few: nothing
    renderer.drawSolidRect(Rect(0, 0, 5, 5), AffineTransform::IDENTITY, Color4B(0, 0, 255, 128),
                           BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // The indexed quad, the three loose vertices and the rectangle count; the call with two
    // vertices does not.
    EXPECT_EQ(renderer.getDrawCallCount(), 3u);
    // Two for the six indices, one for the three vertices and two for the rectangle: 2 + 1 + 2 =
    // 5.
    EXPECT_EQ(renderer.getTriangleCount(), 5u);
    renderer.endFrame();
    renderer.beginFrame(Color4B(0, 0, 0, 255));
    EXPECT_EQ(renderer.getDrawCallCount(), 0u);  // per frame
    EXPECT_EQ(renderer.getTriangleCount(), 5u);  // since it was made

    Image* picture = Image::create();
    // One pixel of four bytes, so the picture has content and the null texture below is the
    // renderer's own answer.
    const unsigned char rgba[4] = {1, 2, 3, 4};
    picture->initWithRawData(rgba, 1, 1);
    EXPECT_EQ(renderer.createTexture(*picture), nullptr);
    EXPECT_EQ(renderer.createRenderTarget(8, 8), nullptr);
    EXPECT_EQ(renderer.readPixels(Rect(0, 0, 8, 8)), nullptr);
    // The callback fails the test if it runs, so a refused capture must not call it with an empty
    // picture either.
    EXPECT_FALSE(renderer.captureNextFrame([](Image*) { ADD_FAILURE() << "no frame to hand"; }));
}

TEST(NullRenderer, KeepsItsClipAndTargetStacksAndSurvivesUnbalancedPops) {
    NullRenderer renderer;
    renderer.pushClip(Rect(0, 0, 10, 10));
    // A null target still takes a place on the stack and needs its own pop.
    renderer.pushTarget(nullptr);
    renderer.pushClip(Rect(0, 0, 5, 5));
    // Both clips count although a target was pushed between them: the two depths are kept apart.
    EXPECT_EQ(renderer.getClipDepth(), 2);
    EXPECT_EQ(renderer.getTargetDepth(), 1);
    renderer.popClip();
    renderer.popClip();
    renderer.popClip();  // one too many: logged, nothing else
    renderer.popTarget();
    renderer.popTarget();
    // The extra pop leaves the depth at zero, not at -1, so later pushes still count correctly.
    EXPECT_EQ(renderer.getClipDepth(), 0);
    EXPECT_EQ(renderer.getTargetDepth(), 0);
}

TEST(RenderBackends, MakesEachKindOfRendererAndRefusesAnEmptyCanvas) {
    auto null = createRenderer(RendererKind::Null, 300, 200);
    ASSERT_NE(null, nullptr);
    EXPECT_STREQ(null->name(), "null");
    EXPECT_EQ(null->getOutputSize(), Size(300, 200));
    EXPECT_EQ(sdlWindowOf(null.get()), nullptr);

    auto offscreen = createRenderer(RendererKind::Offscreen, 300, 200);
    ASSERT_NE(offscreen, nullptr);
    EXPECT_TRUE(offscreen->isOffscreen());
    EXPECT_EQ(offscreen->getOutputSize(), Size(300, 200));
    EXPECT_EQ(sdlWindowOf(offscreen.get()), nullptr);  // no window behind it
    EXPECT_EQ(sdlWindowOf(nullptr), nullptr);

    // Each call has one bad side and one good one, so a zero width and a negative height are each
    // refused on their own.
    for (RendererKind kind : {RendererKind::Null, RendererKind::Offscreen}) {
        EXPECT_EQ(createRenderer(kind, 0, 200), nullptr);
        EXPECT_EQ(createRenderer(kind, 300, -1), nullptr);
    }
}

// The installed back end is shared by the whole process. TearDown runs even after a failed ASSERT,
// so the null one cannot leak into later tests.
class FontBackendTest : public ::testing::Test {
protected:
    void TearDown() override { FontBackend::install(nullptr); }
};

TEST_F(FontBackendTest, TheNullBackEndOpensAnyFontWithFixedMetrics) {
    FontBackend::install(std::make_unique<NullFontBackend>());
    EXPECT_STREQ(FontBackend::get().name(), "null");
    std::shared_ptr<Font> font = Font::open(kAppFont, 40);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getLineHeight(), 40);
    EXPECT_TRUE(font->covers("any text 任何"));
    struct Case {
        const char* text;
        int width;      // measure
        int maxWidth;   // asked of fit
        // Counted in UTF-8 bytes, not characters: at 45 pixels two characters of 20 fit, and at
        // three bytes each that gives 6.
        size_t fitted;  // bytes fit gives
    } cases[] = {
        {"", 0, 100, 0},         {"abcd", 80, 50, 2},  // 20 pixels a character
        {"abcd", 80, 80, 4},                           // exactly fits
        {"练字练字", 80, 45, 6},  // cut at a character's boundary, never inside its bytes
        {"练字", 40, 10, 0},      // not even one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(font->measure(c.text), c.width);
        EXPECT_EQ(font->fit(c.text, c.maxWidth), c.fitted);
    }
    std::vector<uint8_t> coverage;
    int width = 0, height = 0;
    ASSERT_TRUE(font->renderLine("ab", coverage, width, height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 40);
    // One byte a pixel, all zero: the line has its full size, 2 x 20 wide and 40 high, but nothing
    // is drawn in it.
    EXPECT_EQ(coverage, std::vector<uint8_t>(40 * 40, 0));
    // A missing file is still missing: the search path is not the back end's.
    EXPECT_EQ(Font::open("fonts/no-such-font.ttf", 40), nullptr);
}

TEST_F(FontBackendTest, InstallingForgetsTheOldBackEndsFontsAndNothingGivesTheRealOneBack) {
    FontBackend::install(std::make_unique<NullFontBackend>());
    // Held to the end of the test, so the font opened later cannot reuse its address and the
    // pointer comparison stays meaningful.
    std::shared_ptr<Font> fixed = Font::open(kAppFont, 40);
    ASSERT_NE(fixed, nullptr);
    FontBackend::install(nullptr);
    EXPECT_STRNE(FontBackend::get().name(), "null");
    std::shared_ptr<Font> real = Font::open(kAppFont, 40);
    ASSERT_NE(real, nullptr);
    EXPECT_NE(real, fixed);  // not the cached face of the null back end
    std::vector<uint8_t> coverage;
    int width = 0, height = 0;
    ASSERT_TRUE(real->renderLine("字", coverage, width, height));
    // Compared with zeros of the same length, so an empty result fails here as well.
    EXPECT_NE(coverage, std::vector<uint8_t>(coverage.size(), 0));  // real glyphs
}

class ImageCodecTest : public ::testing::Test {
protected:
    void TearDown() override {
        ImageCodec::install(nullptr);
        // The path is empty if the test never asked for one. The result of the removal is ignored,
        // since the test may have deleted the file already.
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    std::string tempPng() {
        // The running test's name is part of the file name, so tests of this fixture do not share
        // a file. Only the path is made here, not the file.
        m_path = ::testing::TempDir() + "/render-backends-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        return m_path;
    }
    std::string m_path;
};

TEST_F(ImageCodecTest, TheNullCodecRefusesEveryPictureAndWritesNothing) {
    ImageData picture;
    picture.width = picture.height = 2;
    // 2 x 2 pixels of four bytes each.
    picture.rgba.assign(16, 200);
    const std::string path = tempPng();
    ASSERT_TRUE(Image::savePng(picture, path));  // the real codec, before any install
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // An int, so that EOF stays distinct from a byte of 0xFF.
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
    }
    ImageData decoded;
    // Shows that the bytes are a good PNG, and fills the result, so the check for empty below
    // proves that a refused decode clears what was there.
    ASSERT_TRUE(Image::decode(bytes.data(), bytes.size(), decoded));

    auto codec = std::make_unique<NullImageCodec>();
    // Taken before the move empties the unique_ptr. It is good only while that codec lives, so its
    // counters are read before the next install.
    NullImageCodec* null = codec.get();
    ImageCodec::install(std::move(codec));
    EXPECT_STREQ(ImageCodec::get().name(), "null");
    EXPECT_FALSE(Image::decode(bytes.data(), bytes.size(), decoded));
    EXPECT_TRUE(decoded.empty());
    // The file saved by the real codec has to go first, or the check that nothing was written
    // would find it.
    std::remove(path.c_str());
    EXPECT_FALSE(Image::savePng(picture, path));
    EXPECT_FALSE(std::filesystem::exists(path));
    // A failed save must leave no partial file beside the target either.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // Only the refused calls are counted, since the earlier save and decode went to the real
    // codec. One of each also shows that the requests reached the null codec and did not fail
    // before it.
    EXPECT_EQ(null->decodesAsked(), 1);
    EXPECT_EQ(null->encodesAsked(), 1);

    ImageCodec::install(nullptr);
    EXPECT_TRUE(Image::decode(bytes.data(), bytes.size(), decoded));
    EXPECT_EQ(decoded.width, 2);
}
