// A picture rectangle that lies partly or wholly outside its texture draws only what is inside it,
// and reads nothing beyond the texture's pixels (run under AddressSanitizer by scripts/test
// --sanitize: a read outside is reported there).
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::colorNear;

namespace {

Color4B pixel(Renderer& r, int x, int y) {
    Image* image = r.readPixels(Rect(float(x), r.getOutputSize().height - 1 - float(y), 1, 1));
    return image ? image->getPixel(0, 0) : Color4B(1, 2, 3, 4);
}

// A 16 x 16 opaque green picture.
Texture2D* greenTexture(Renderer& r) {
    std::vector<unsigned char> px(16 * 16 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 0, px[i + 1] = 200, px[i + 2] = 0, px[i + 3] = 255;
    Image* image = Image::create();
    image->initWithRawData(px.data(), 16, 16);
    return r.createTexture(*image);
}

struct OutsideCase {
    const char* name;
    Rect rect;  // in texels, origin at the picture's top-left
    BlendFunc blend;
    Color4B tint;
};

class TextureRectClipTest : public lianzi::test::HeadlessTest,
                            public ::testing::WithParamInterface<OutsideCase> {
protected:
    engine::Size windowSize() const override { return engine::Size(1024, 768); }
    Renderer& r() { return *headless().renderer(); }
};

TEST_P(TextureRectClipTest, WhollyOutsideDrawsNothing) {
    const OutsideCase& c = GetParam();
    Texture2D* tex = greenTexture(r());
    ASSERT_NE(tex, nullptr);
    // On the window and into a render target; unscaled, scaled and turned.
    Texture2D* target = r().createRenderTarget(256, 256);
    ASSERT_NE(target, nullptr);
    const AffineTransform placements[] = {AffineTransform::translation(100, 100),
                                          AffineTransform{4, 0, 0, 4, 100, 100},
                                          AffineTransform{0.7f, 0.7f, -0.7f, 0.7f, 100, 100}};
    r().beginFrame(Color4B(0, 0, 0, 255));
    for (const AffineTransform& t : placements) {
        r().drawTexture(tex, c.rect, c.rect.size, t, c.tint, c.blend);
        r().pushTarget(target);
        r().drawTexture(tex, c.rect, c.rect.size, t, c.tint, c.blend);
        r().popTarget();
    }
    for (int y = 90; y < 200; y += 7)
        for (int x = 90; x < 200; x += 7)
            ASSERT_TRUE(colorNear(pixel(r(), x, y), Color4B(0, 0, 0, 255), 0))
                << c.name << " at " << x << "," << y << ": " << int(pixel(r(), x, y).r) << " "
                << int(pixel(r(), x, y).g) << " " << int(pixel(r(), x, y).b) << " "
                << int(pixel(r(), x, y).a);
    r().endFrame();
}

const BlendFunc kNormal = BlendFunc::ALPHA_NON_PREMULTIPLIED;
INSTANTIATE_TEST_SUITE_P(
    Outside, TextureRectClipTest,
    ::testing::Values(
        OutsideCase{"right", Rect(20, 0, 16, 16), kNormal, Color4B(255, 255, 255, 255)},
        OutsideCase{"below", Rect(0, 20, 16, 16), kNormal, Color4B(255, 255, 255, 255)},
        OutsideCase{"both", Rect(20, 20, 16, 16), kNormal, Color4B(255, 255, 255, 255)},
        OutsideCase{"left_above", Rect(-40, -40, 16, 16), kNormal, Color4B(255, 255, 255, 255)},
        OutsideCase{"far_both", Rect(100000, 100000, 64, 64), kNormal, Color4B(255, 255, 255, 255)},
        OutsideCase{"both_tinted", Rect(20, 20, 16, 16), kNormal, Color4B(255, 255, 255, 128)},
        OutsideCase{"both_replace", Rect(20, 20, 16, 16), BlendFunc::DISABLE, Color4B(255, 255, 255, 255)},
        OutsideCase{"both_additive", Rect(20, 20, 16, 16), BlendFunc::ADDITIVE, Color4B(255, 255, 255, 255)}),
    [](const ::testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.name); });

// Half in, half out: the part inside shows where it belongs in the quad; the rest is not drawn.
TEST_F(TextureRectClipTest, PartlyOutsideDrawsThePartInsideInItsPlace) {
    Texture2D* tex = greenTexture(r());
    ASSERT_NE(tex, nullptr);
    r().beginFrame(Color4B(0, 0, 0, 255));
    // Texels 8..24 across, 8..24 down: the top-left quarter of the quad (8 x 8) holds the picture.
    r().drawTexture(tex, Rect(8, 8, 16, 16), engine::Size(16, 16), AffineTransform{4, 0, 0, 4, 100, 100},
                    Color4B::WHITE, kNormal);
    EXPECT_TRUE(colorNear(pixel(r(), 110, 150), Color4B(0, 200, 0, 255), 0));  // top-left quarter
    EXPECT_TRUE(colorNear(pixel(r(), 150, 150), Color4B(0, 0, 0, 255), 0));    // outside the picture
    EXPECT_TRUE(colorNear(pixel(r(), 110, 110), Color4B(0, 0, 0, 255), 0));    // bottom-left quarter
    r().endFrame();
}

}  // namespace
