// The offscreen SDL back end: orientation, blending, wiping, clipping and render targets, checked on
// real pixels.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::colorNear;

namespace {

// A 2x2 picture: top-left red, top-right green, bottom-left blue, bottom-right white.
Image* quadrantPicture() {
    // Each pixel is four bytes in R, G, B, A order and rows run from the top, so bytes 4..7 are
    // the green top-right pixel and bytes 8..11 the blue bottom-left one.
    const unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Image* image = Image::create();
    image->initWithRawData(px, 2, 2);
    return image;
}

// Pixel of the current target at window coordinates (y up).
Color4B pixel(Renderer& r, int x, int y) {
    // readPixels counts rows from the top, so y is turned over: in the 600 high window y 140
    // becomes row 600 - 1 - 140 = 459.
    Image* image = r.readPixels(Rect(float(x), r.getOutputSize().height - 1 - float(y), 1, 1));
    // The colour given for a failed read matches none that these tests expect, so the comparison
    // fails instead of a null image being dereferenced.
    return image ? image->getPixel(0, 0) : Color4B(1, 2, 3, 4);
}

class SdlRendererTest : public lianzi::test::HeadlessTest {
protected:
    // The sample points, the clip rectangles and the full-window fills below are all worked out
    // for this size.
    engine::Size windowSize() const override { return engine::Size(800, 600); }
    Renderer& r() { return *headless().renderer(); }
};

TEST_F(SdlRendererTest, NamesItselfAndReportsTheExactOutputSize) {
    EXPECT_TRUE(r().isOffscreen());
    EXPECT_EQ(r().getOutputSize(), engine::Size(800, 600));
    EXPECT_NE(std::string(r().name()).find("software"), std::string::npos) << r().name();
}

TEST_F(SdlRendererTest, DrawsPicturesUprightWithTheOriginAtTheBottomLeft) {
    Texture2D* tex = r().createTexture(*quadrantPicture());
    ASSERT_NE(tex, nullptr);
    r().beginFrame(Color4B(0, 0, 0, 255));
    // 2x2 picture stretched to 100x100 at (100, 50), nearest sampling so quadrants are flat.
    tex->setAliasTexParameters();
    // The transform takes a local point to (50x + 100, 50y + 50), so the 2x2 quad covers x
    // 100..200 and y 50..150. Each picture pixel becomes a flat 50x50 block, and the samples below
    // lie 10 pixels inside the outer corners.
    r().drawTexture(tex, Rect(0, 0, 2, 2), engine::Size(2, 2), AffineTransform{50, 0, 0, 50, 100, 50},
                    Color4B::WHITE, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(colorNear(pixel(r(), 110, 140), Color4B(255, 0, 0, 255), 0));     // top-left
    EXPECT_TRUE(colorNear(pixel(r(), 190, 140), Color4B(0, 255, 0, 255), 0));     // top-right
    EXPECT_TRUE(colorNear(pixel(r(), 110, 60), Color4B(0, 0, 255, 255), 0));      // bottom-left
    EXPECT_TRUE(colorNear(pixel(r(), 190, 60), Color4B(255, 255, 255, 255), 0));  // bottom-right
    EXPECT_TRUE(colorNear(pixel(r(), 95, 60), Color4B(0, 0, 0, 255), 0));         // outside
    r().endFrame();
}

// One way of placing the picture and the colours it must show. The four quadrants differ in
// colour, so three corners are enough to tell every flip and quarter turn apart.
struct OrientationCase {
    const char* name;
    AffineTransform transform;  // maps the 2x2 picture quad
    // Flips swap the picture inside its quad and leave the quad where the transform puts it. A
    // negative scale turns the quad itself over, which is why "scaleX -1" starts from x 400 to
    // cover the same square.
    bool flipX, flipY;
    Color4B topLeft, topRight, bottomLeft;  // what shows at the quad's screen corners
};

TEST_F(SdlRendererTest, FlipsRotatesAndMirrorsLikeTheNodeTransform) {
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    // Every case covers the screen square (300..400, 200..300).
    const OrientationCase cases[] = {
        {"plain", {50, 0, 0, 50, 300, 200}, false, false, red, green, blue},
        {"flipX", {50, 0, 0, 50, 300, 200}, true, false, green, red, white},
        {"flipY", {50, 0, 0, 50, 300, 200}, false, true, blue, white, red},
        {"scaleX -1", {-50, 0, 0, 50, 400, 200}, false, false, green, red, white},
        // Rotated 90 degrees clockwise: the picture's top-left goes to the top-right.
        {"rotate 90 cw", {0, -50, 50, 0, 300, 300}, false, false, blue, red, white},
        {"rotate 180", {-50, 0, 0, -50, 400, 300}, false, false, white, blue, green},
    };
    Texture2D* tex = r().createTexture(*quadrantPicture());
    tex->setAliasTexParameters();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r().beginFrame(Color4B(0, 0, 0, 255));
        r().drawTexture(tex, Rect(0, 0, 2, 2), engine::Size(2, 2), c.transform, Color4B::WHITE,
                        BlendFunc::ALPHA_NON_PREMULTIPLIED, c.flipX, c.flipY);
        // Samples sit 10 pixels inside the corners of the square. For "rotate 90 cw" x = 50v + 300
        // and y = -50u + 300 for a local point (u, v), so (310, 290) comes from (0.2, 0.2), the
        // picture's blue bottom-left.
        EXPECT_TRUE(colorNear(pixel(r(), 310, 290), c.topLeft, 0));
        EXPECT_TRUE(colorNear(pixel(r(), 390, 290), c.topRight, 0));
        EXPECT_TRUE(colorNear(pixel(r(), 310, 210), c.bottomLeft, 0));
        r().endFrame();
    }
}

TEST_F(SdlRendererTest, TextureRectIsInPixelsFromTheTopLeftAndTintCarriesOpacity) {
    Texture2D* tex = r().createTexture(*quadrantPicture());
    r().beginFrame(Color4B(0, 0, 0, 255));
    // Only the top-right texel (green), tinted to half opacity over black.
    r().drawTexture(tex, Rect(1, 0, 1, 1), engine::Size(40, 40), AffineTransform::translation(10, 10),
                    Color4B(255, 255, 255, 128), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // The point is the centre of the quad, which covers 10..50 both ways. Green comes to 255 * 128
    // / 255 = 128 over black, and the tolerance of 2 leaves room for rounding.
    EXPECT_TRUE(colorNear(pixel(r(), 30, 30), Color4B(0, 128, 0, 255), 2));
    r().endFrame();
}

// The target is cleared to dst, src is drawn over it as the vertex colour, and expected is what
// must be read back.
struct BlendCase {
    const char* name;
    BlendFunc blend;
    Color4B dst, src, expected;
    // Zero where the source must arrive unchanged, 1 or 2 where the blend arithmetic may round.
    int tolerance;
};

// Blending into a render target that starts transparent or filled, with geometry.
TEST_F(SdlRendererTest, BlendFunctionsGiveTheDocumentedResult) {
    // Over white, half-opaque red leaves 255 * 127 / 255 = 127 in green and blue, while red and
    // alpha add up to 255. Over a transparent target the stored colour comes out multiplied by its
    // alpha, (128, 0, 0, 128). The premultiplied pair is given the same plain colour as the normal
    // one and must match it. DISABLE copies the source, alpha included.
    const BlendCase cases[] = {
        {"normal over transparent",
         BlendFunc::ALPHA_NON_PREMULTIPLIED,
         {0, 0, 0, 0},
         {255, 0, 0, 128},
         {128, 0, 0, 128},
         2},
        {"normal over white",
         BlendFunc::ALPHA_NON_PREMULTIPLIED,
         {255, 255, 255, 255},
         {255, 0, 0, 128},
         {255, 127, 127, 255},
         2},
        {"normal opaque ink",
         BlendFunc::ALPHA_NON_PREMULTIPLIED,
         {0, 0, 0, 0},
         {20, 30, 40, 255},
         {20, 30, 40, 255},
         0},
        {"premultiplied pair acts normal",
         BlendFunc::ALPHA_PREMULTIPLIED,
         {255, 255, 255, 255},
         {255, 0, 0, 128},
         {255, 127, 127, 255},
         2},
        {"wipe with transparent", BlendFunc::DISABLE, {200, 10, 10, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
        {"replace keeps source alpha",
         BlendFunc::DISABLE,
         {200, 10, 10, 255},
         {0, 255, 0, 100},
         {0, 255, 0, 100},
         0},
        {"additive", BlendFunc::ADDITIVE, {100, 0, 0, 255}, {0, 100, 0, 255}, {100, 100, 0, 255}, 1},
    };
    Texture2D* target = r().createRenderTarget(64, 64);
    ASSERT_NE(target, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r().pushTarget(target);
        // All cases share one target, so this clear also removes what the case before it drew.
        r().clear(c.dst);
        // A rotated triangle (not an axis-aligned quad).
        const V2F_C4B tri[3] = {{{5, 5}, c.src}, {{60, 10}, c.src}, {{10, 60}, c.src}};
        // With no indices the vertices are taken in order, three to a triangle.
        r().drawTriangles(tri, 3, nullptr, 0, c.blend);
        // Pixels are read from the current target, so this has to come before popTarget.
        Image* image = r().readPixels(Rect(0, 0, 64, 64));
        r().popTarget();
        ASSERT_NE(image, nullptr);
        // Image rows count from the top: row 44 of 64 is the strip y 19..20, well inside the
        // triangle.
        EXPECT_TRUE(colorNear(image->getPixel(20, 64 - 20), c.expected, c.tolerance));
    }
}

// The software renderer once took axis-aligned quads for blended fills; every index order must wipe.
TEST_F(SdlRendererTest, WipingAxisAlignedQuadsWorksInEveryIndexOrder) {
    // One way to describe the square 10..50 as two triangles. An empty index list means the
    // corners are already written out triangle by triangle.
    struct Order {
        const char* name;
        std::vector<Vec2> corners;
        std::vector<uint16_t> indices;
    };
    // Corners in order around the square, starting at (10, 10). The index lists over it split the
    // square along either diagonal and start from different corners.
    const std::vector<Vec2> ring = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    const Order orders[] = {
        {"0,1,2,0,2,3", ring, {0, 1, 2, 0, 2, 3}},
        {"0,1,3,1,2,3", ring, {0, 1, 3, 1, 2, 3}},
        {"0,1,2,2,3,0", ring, {0, 1, 2, 2, 3, 0}},
        {"1,2,0,0,2,3", ring, {1, 2, 0, 0, 2, 3}},
        {"z order 0,1,3,0,3,2", {{10, 50}, {10, 10}, {50, 50}, {50, 10}}, {0, 1, 3, 0, 3, 2}},
        {"six plain vertices", {{10, 10}, {50, 10}, {50, 50}, {10, 10}, {50, 50}, {10, 50}}, {}},
    };
    Texture2D* target = r().createRenderTarget(64, 64);
    for (const auto& o : orders) {
        SCOPED_TRACE(o.name);
        r().pushTarget(target);
        r().clear(Color4B(255, 0, 0, 255));
        std::vector<V2F_C4B> v;
        // Fully transparent vertices make the two outcomes easy to tell apart: blended they would
        // leave the red as it was, copied they erase it.
        for (const Vec2& p : o.corners) v.push_back({p, Color4B(0, 0, 0, 0)});
        // The null is passed explicitly because data() of an empty vector need not be null.
        r().drawTriangles(v.data(), v.size(), o.indices.empty() ? nullptr : o.indices.data(),
                          o.indices.size(), BlendFunc::DISABLE);
        Image* image = r().readPixels(Rect(0, 0, 64, 64));
        r().popTarget();
        EXPECT_TRUE(colorNear(image->getPixel(30, 30), Color4B(0, 0, 0, 0), 0));
        // Row 5 from the top is y 58..59, above the square, so the red there shows that the wipe
        // stays within its edges.
        EXPECT_TRUE(colorNear(image->getPixel(5, 5), Color4B(255, 0, 0, 255), 0));
    }
}

TEST_F(SdlRendererTest, SolidRectsWipeAndBlend) {
    Texture2D* target = r().createRenderTarget(64, 64);
    r().pushTarget(target);
    r().clear(Color4B(255, 0, 0, 255));
    // The left half is replaced by transparent pixels. The right half is blended: red keeps 255 *
    // 127 / 255 = 127, blue becomes 128 and alpha stays 255.
    r().drawSolidRect(Rect(0, 0, 32, 64), AffineTransform::IDENTITY, Color4B(0, 0, 0, 0), BlendFunc::DISABLE);
    r().drawSolidRect(Rect(32, 0, 32, 64), AffineTransform::IDENTITY, Color4B(0, 0, 255, 128),
                      BlendFunc::ALPHA_NON_PREMULTIPLIED);
    Image* image = r().readPixels(Rect(0, 0, 64, 64));
    r().popTarget();
    EXPECT_TRUE(colorNear(image->getPixel(10, 10), Color4B(0, 0, 0, 0), 0));
    EXPECT_TRUE(colorNear(image->getPixel(50, 10), Color4B(127, 0, 128, 255), 2));
}

TEST_F(SdlRendererTest, RenderTargetsKeepTheirPixelsAcrossFrames) {
    Texture2D* target = r().createRenderTarget(32, 32);
    // The test holds its own reference while frames pass and gives it back at the end.
    target->retain();
    r().beginFrame(Color4B(0, 0, 0, 255));
    r().pushTarget(target);
    // Only the left half is painted and the target is not cleared first, so the check at x 24 also
    // relies on a new target starting out transparent.
    r().drawSolidRect(Rect(0, 0, 16, 32), AffineTransform::IDENTITY, Color4B(0, 255, 0, 255),
                      BlendFunc::ALPHA_NON_PREMULTIPLIED);
    r().popTarget();
    r().endFrame();
    // These frames leave the target alone. Their grey differs from both expected colours, so a
    // frame clear that reached the target would show up below.
    for (int frame = 0; frame < 5; ++frame) {
        r().beginFrame(Color4B(9, 9, 9, 255));
        r().endFrame();
    }
    r().beginFrame(Color4B(0, 0, 0, 255));
    r().drawTexture(target, Rect(0, 0, 32, 32), engine::Size(32, 32), AffineTransform::IDENTITY,
                    Color4B::WHITE, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(colorNear(pixel(r(), 8, 8), Color4B(0, 255, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixel(r(), 24, 8), Color4B(0, 0, 0, 255), 0));  // transparent part shows black
    r().endFrame();
    target->release();
}

TEST_F(SdlRendererTest, ClipsNestAndPopAndAnEmptyClipDrawsNothing) {
    r().beginFrame(Color4B(0, 0, 0, 255));
    r().pushClip(Rect(100, 100, 200, 200));
    r().pushClip(Rect(150, 0, 400, 180));  // intersection: x 150..300, y 100..180
    // The fill covers the whole window, so only the clip decides where red appears. Of the
    // samples, x 120 is left of the intersection and y 250 is above it.
    r().drawSolidRect(Rect(0, 0, 800, 600), AffineTransform::IDENTITY, Color4B(255, 0, 0, 255),
                      BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(colorNear(pixel(r(), 200, 150), Color4B(255, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixel(r(), 120, 150), Color4B(0, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixel(r(), 200, 250), Color4B(0, 0, 0, 255), 0));
    r().popClip();
    // After one pop the first clip, 100..300 both ways, is back in force: (120, 150) is now
    // painted while (50, 50) is still kept out.
    r().drawSolidRect(Rect(0, 0, 800, 600), AffineTransform::IDENTITY, Color4B(0, 255, 0, 255),
                      BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(colorNear(pixel(r(), 120, 150), Color4B(0, 255, 0, 255), 0));
    EXPECT_TRUE(colorNear(pixel(r(), 50, 50), Color4B(0, 0, 0, 255), 0));
    r().pushClip(Rect(500, 500, 10, 10));  // outside the first clip: empty
    // The triangle would cover (120, 150), since 120/800 + 150/600 = 0.4 is below 1, so green
    // staying there proves that nothing was drawn.
    const V2F_C4B tri[3] = {{{0, 0}, Color4B::WHITE}, {{800, 0}, Color4B::WHITE}, {{0, 600}, Color4B::WHITE}};
    r().drawTriangles(tri, 3, nullptr, 0, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(colorNear(pixel(r(), 120, 150), Color4B(0, 255, 0, 255), 0));
    // Two clips are still pushed here, the empty one and the first, and both are taken off before
    // the frame ends.
    r().popClip();
    r().popClip();
    r().endFrame();
}

TEST_F(SdlRendererTest, ReadPixelsGivesRgbaBytesWithRowsTopFirst) {
    r().beginFrame(Color4B(10, 20, 30, 255));
    // The strip y 590..600 is the top ten rows, so it must fill the first bytes of the image,
    // while row 599 shows the background.
    r().drawSolidRect(Rect(0, 590, 800, 10), AffineTransform::IDENTITY, Color4B(200, 100, 50, 255),
                      BlendFunc::ALPHA_NON_PREMULTIPLIED);
    r().endFrame();
    Image* image = r().readPixels(Rect(0, 0, 800, 600));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 800);
    EXPECT_EQ(image->getHeight(), 600);
    const unsigned char* top = image->getData();
    EXPECT_EQ(top[0], 200);
    EXPECT_EQ(top[1], 100);
    EXPECT_EQ(top[2], 50);
    EXPECT_EQ(top[3], 255);
    EXPECT_TRUE(colorNear(image->getPixel(0, 599), Color4B(10, 20, 30, 255), 0));
}

TEST(SdlRendererLifetime, TexturesOutlivingTheirRendererDrawNothingAndDoNotCrash) {
    auto first = SdlRenderer::createOffscreen(64, 64);
    Texture2D* tex = first->createTexture(*quadrantPicture());
    // This reference keeps the texture object alive after its renderer is gone. It then reports
    // itself invalid.
    tex->retain();
    EXPECT_TRUE(tex->isValid());
    first.reset();
    EXPECT_FALSE(tex->isValid());
    auto second = SdlRenderer::createOffscreen(64, 64);
    second->beginFrame(Color4B(0, 0, 0, 255));
    // The quad covers the whole 64x64 canvas and the picture has no black in it, so any drawing
    // from the stale texture would change the pixel checked below.
    second->drawTexture(tex, Rect(0, 0, 2, 2), engine::Size(64, 64), AffineTransform::IDENTITY,
                        Color4B::WHITE, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    second->pushTarget(tex);  // not a target of this renderer: draws go nowhere
    // If the push had left the canvas as the current target, this clear would turn it white.
    second->clear(Color4B::WHITE);
    second->popTarget();
    second->endFrame();
    Image* image = second->readPixels(Rect(0, 0, 64, 64));
    EXPECT_TRUE(colorNear(image->getPixel(32, 32), Color4B(0, 0, 0, 255), 0));
    tex->release();
}

}  // namespace
