// A scale-9 sprite that is only moved is drawn on the offscreen back end from one composed picture
// after its second draw: the frames must look as the first one, drawn slice by slice, within 2 per
// channel, and a change of size, place or picture must not show the old composition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Texture2D.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

// The window and the background picture share this side, so the background is copied one texel to
// one pixel without scaling.
constexpr int kSide = 256;
constexpr int kTolerance = 2;

// Colours depend on the position, so a slice that is shifted or stretched wrongly changes the
// pixels, and on the seed, so two pictures of one shape can be told apart. Values wrap at 256.
// With seed 5 the pixel (1, 2) is red 14, green 29 and blue 7. alphaAt is a plain function
// pointer, so it cannot carry captured state.
Image* pictureOf(int w, int h, unsigned char (*alphaAt)(int x, int y, int w, int h), int seed) {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(size_t(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x * 9 + seed);
            p[1] = static_cast<unsigned char>(y * 7 + seed * 3);
            p[2] = static_cast<unsigned char>((x * y + seed) & 255);
            p[3] = alphaAt(x, y, w, h);
        }
    Image* image = Image::create();
    image->initWithRawData(px.data(), w, h);
    return image;
}

// A button's picture: a clear margin, soft corners, an opaque middle and a translucent band.
unsigned char buttonAlpha(int x, int y, int w, int h) {
    // These are the distances to the nearest side in each direction, which makes the four corners
    // alike.
    const int dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
    if (dx < 2 || dy < 2) return 0;
    // The sum is at most 7 here, so the alpha reaches 210 at most and cannot overflow a byte. The
    // order of the tests matters: margin and corners are decided before the band, which in a
    // picture 32 high covers rows 17 to 19.
    if (dx + dy < 8) return static_cast<unsigned char>(30 * (dx + dy));
    if (y > h / 2 && y < h / 2 + 4) return 120;
    return 255;
}

// Every alpha value across the picture.
unsigned char rampAlpha(int x, int y, int, int) {
    // Since 11 is odd, a row 256 pixels wide goes through all 256 alpha values once.
    return static_cast<unsigned char>((x * 11 + y * 5) & 255);
}

// The largest difference of the four channels counts, not their sum, so a tolerance of 2 applies
// to each channel separately.
int channelDistance(const Color4B& a, const Color4B& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

class Scale9SpriteComposeTest : public lianzi::test::HeadlessTest {
protected:
    engine::Size windowSize() const override { return engine::Size(kSide, kSide); }
    Renderer& r() { return *headless().renderer(); }

    void SetUp() override {
        HeadlessTest::SetUp();
        // The uneven background puts many colours and alpha values behind the sprite, so an error
        // in blending the composed picture cannot hide as it could over a flat colour.
        background = r().createTexture(*pictureOf(kSide, kSide, rampAlpha, 5));
        ASSERT_NE(background, nullptr);
    }

    // One frame: the background written as it is, then the sprite; the window's pixels, and how
    // many copies the sprite took.
    RefPtr<Image> frame(Scale9Sprite* box, const AffineTransform& place, uint8_t opacity,
                        unsigned* copies = nullptr) {
        r().beginFrame(Color4B(9, 9, 9, 255));
        r().drawTexture(background, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide),
                        AffineTransform::IDENTITY, Color4B::WHITE, BlendFunc::DISABLE);
        // The count is taken after the background has been drawn, so the difference holds the
        // sprite's copies alone.
        const unsigned before = r().getDrawCallCount();
        box->draw(r(), place, opacity);
        if (copies) *copies = r().getDrawCallCount() - before;
        // The pixels are read before the frame is ended, while it still holds what was just drawn.
        RefPtr<Image> pixels = r().readPixels(Rect(0, 0, kSide, kSide));
        r().endFrame();
        return pixels;
    }

    // Both pictures must be at least kSide by kSide and not null; callers assert that first.
    static int worstDistance(Image* a, Image* b) {
        int worst = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                worst = std::max(worst, channelDistance(a->getPixel(x, y), b->getPixel(x, y)));
        return worst;
    }

    Texture2D* background = nullptr;
};

struct ComposeCase {
    const char* name;
    Rect insets;
    engine::Size size;
    AffineTransform place;
    Color3B tint;
    uint8_t opacity;
    bool linear;
    bool composed;  // false: drawn slice by slice every time, as the composition would differ
};

TEST_F(Scale9SpriteComposeTest, TheComposedPictureLooksLikeTheSlices) {
    // The caps are what the insets leave over: a 40 by 32 picture with a 16 by 12 middle has 24
    // pixels of caps across and 20 down. At 18 by 14 they do not fit and must shrink, which is the
    // fourth case. The last case starts at x -40.5, so part of it is cut off by the window.
    const ComposeCase cases[] = {
        {"whole place", Rect(12, 10, 16, 12), engine::Size(150, 60), AffineTransform::translation(30, 40),
         Color3B::WHITE, 255, true, true},
        {"fractional place", Rect(12, 10, 16, 12), engine::Size(141.5f, 57.25f),
         AffineTransform::translation(20.375f, 101.625f), Color3B::WHITE, 255, true, true},
        {"faded and tinted", Rect(12, 10, 16, 12), engine::Size(120, 90),
         AffineTransform::translation(60.5f, 20.5f), Color3B(200, 150, 90), 140, true, true},
        {"smaller than its caps", Rect(12, 10, 16, 12), engine::Size(18, 14),
         AffineTransform::translation(100.25f, 100.75f), Color3B::WHITE, 255, true, false},
        {"thirds, nearest texels", Rect::ZERO, engine::Size(200, 100),
         AffineTransform::translation(10.5f, 30), Color3B::WHITE, 255, false, false},
        {"partly off the window", Rect(12, 10, 16, 12), engine::Size(150, 80),
         AffineTransform::translation(-40.5f, 200.25f), Color3B::WHITE, 255, true, false},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its own texture, so the filter set below does not carry over into the
        // next case.
        Texture2D* picture = r().createTexture(*pictureOf(40, 32, buttonAlpha, 17));
        ASSERT_NE(picture, nullptr);
        if (c.linear)
            picture->setAntiAliasTexParameters();
        else
            picture->setAliasTexParameters();
        Scale9Sprite* box = Scale9Sprite::createWithTexture(picture, Rect(0, 0, 40, 32), c.insets);
        box->setContentSize(c.size);
        box->setColor(c.tint);
        unsigned slices = 0, composed = 0;
        // The first draw of a new sprite is the reference, so it must come before the others. The
        // second is compared as well because it is the draw around which the switch to one picture
        // happens; only the third is counted.
        RefPtr<Image> first = frame(box, c.place, c.opacity, &slices);
        RefPtr<Image> second = frame(box, c.place, c.opacity);
        RefPtr<Image> third = frame(box, c.place, c.opacity, &composed);
        ASSERT_TRUE(first && second && third);
        EXPECT_LE(worstDistance(second.get(), first.get()), kTolerance);
        EXPECT_LE(worstDistance(third.get(), first.get()), kTolerance);
        // This guards the reference: had the first draw already been a single copy, the
        // comparisons above would only set the composition against itself.
        EXPECT_GT(slices, 1u);
        if (c.composed) EXPECT_EQ(composed, 1u);  // one copy once composed
    }
}

// After a change the sprite must look as a fresh sprite drawn the new way, at every frame.
TEST_F(Scale9SpriteComposeTest, AChangeNeverShowsTheOldComposition) {
    Texture2D* picture = r().createTexture(*pictureOf(40, 32, buttonAlpha, 17));
    // The size and alpha are the same as in the first picture and only the seed differs, so a
    // stale composition shows up purely as wrong colours.
    Texture2D* other = r().createTexture(*pictureOf(40, 32, buttonAlpha, 90));
    ASSERT_TRUE(picture && other);
    const Rect insets(12, 10, 16, 12);
    const AffineTransform place = AffineTransform::translation(40.25f, 50.5f);
    // The changes are plain function pointers, so their lambdas capture nothing and get the second
    // picture as an argument. In the fractional move the offsets go from .25 and .5 to .75 and
    // .125, which alters how edges fall on pixels. In the whole-pixel move, by 30 each way, the
    // fractions stay the same.
    struct Change {
        const char* name;
        void (*apply)(Scale9Sprite*, Texture2D* other);
        AffineTransform place;
    } changes[] = {
        {"grown", [](Scale9Sprite* b, Texture2D*) { b->setContentSize(engine::Size(170, 70)); }, place},
        {"moved by a fraction", [](Scale9Sprite*, Texture2D*) {},
         AffineTransform::translation(40.75f, 50.125f)},
        {"moved by whole pixels", [](Scale9Sprite*, Texture2D*) {},
         AffineTransform::translation(70.25f, 20.5f)},
        {"new insets", [](Scale9Sprite* b, Texture2D*) { b->setCapInsets(Rect(4, 4, 30, 20)); }, place},
        {"new picture",
         [](Scale9Sprite* b, Texture2D* o) {
             b->initWithTexture(o, Rect(0, 0, 40, 32), Rect(12, 10, 16, 12));
         },
         place},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Scale9Sprite* box = Scale9Sprite::createWithTexture(picture, Rect(0, 0, 40, 32), insets);
        box->setContentSize(engine::Size(120, 60));
        // Three draws bring the sprite past the point where it is composed; without them the
        // change would have no old composition to spoil.
        for (int i = 0; i < 3; ++i) frame(box, place, 255);  // composed by now
        c.apply(box, other);
        // The size is read after the change, so the fresh sprite matches whatever the change left,
        // including a new picture set through initWithTexture.
        const engine::Size size = box->getContentSize();
        // The same sprite made afresh: its first draw is slice by slice.
        Scale9Sprite* fresh =
            Scale9Sprite::createWithTexture(box->getTexture(), box->getTextureRect(), box->getCapInsets());
        fresh->setContentSize(size);
        RefPtr<Image> expected = frame(fresh, c.place, 255);
        // Several frames are checked because the sprite may be drawn slice by slice right after
        // the change and from a new composition later; both must match the fresh sprite.
        for (int i = 0; i < 3; ++i) {
            RefPtr<Image> got = frame(box, c.place, 255);
            ASSERT_TRUE(expected && got);
            EXPECT_LE(worstDistance(got.get(), expected.get()), kTolerance) << "frame " << i;
        }
    }
}

}  // namespace
