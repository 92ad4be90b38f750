// The offscreen back end's own drawing of what SDL's software renderer does slowly: blended solid
// rectangles and blended copies straight onto the window surface. Checked against SDL's own result
// (the same draws into a render target, which keeps SDL's path) and against the straight-alpha
// blend, with clips and render targets. Tolerance: 2 per channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::colorNear;

namespace {

constexpr int kSide = 256;
constexpr int kTolerance = 2;

// Every red and green value, blue and alpha mixed from both: a background that reaches every
// channel value, alpha included.
Image* rampPicture(bool opaque) {
    std::vector<unsigned char> px(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            unsigned char* p = &px[(size_t(y) * kSide + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>((x * 7 + y * 3) & 255);
            p[3] = opaque ? 255 : static_cast<unsigned char>((x + 2 * y) & 255);
        }
    Image* image = Image::create();
    image->initWithRawData(px.data(), kSide, kSide);
    return image;
}

// A sprite with runs of opaque and of clear pixels and every alpha value between; an odd width,
// so that rows end off any group of four.
Image* spritePicture() {
    constexpr int w = 61, h = 64;
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(size_t(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(255 - x * 4);
            p[1] = static_cast<unsigned char>(y * 4);
            p[2] = static_cast<unsigned char>(x * 3 + y);
            p[3] = y < 8 ? 255 : y < 16 ? 0 : static_cast<unsigned char>((x * 5 + y * 16) & 255);
        }
    Image* image = Image::create();
    image->initWithRawData(px.data(), w, h);
    return image;
}

int channelDistance(const Color4B& a, const Color4B& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

// The normal blend of straight colours: colour src*srcA + dst*(1-srcA), alpha srcA + dstA*(1-srcA).
Color4B straightBlend(const Color4B& dst, const Color4B& src) {
    const float a = src.a / 255.0f;
    auto mix = [a](int s, int d) { return static_cast<uint8_t>(s * a + d * (1 - a) + 0.5f); };
    return Color4B(mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b),
                   static_cast<uint8_t>(src.a + dst.a * (1 - a) + 0.5f));
}

class SdlRendererFastPathTest : public lianzi::test::HeadlessTest {
protected:
    engine::Size windowSize() const override { return engine::Size(kSide, kSide); }
    Renderer& r() { return *headless().renderer(); }

    // The ramp written as it is, then `fill` blended over `rect`, into the current target.
    void drawRampAndFill(Texture2D* ramp, const Rect& rect, const Color4B& fill) {
        r().drawTexture(ramp, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide), AffineTransform::IDENTITY,
                        Color4B::WHITE, BlendFunc::DISABLE);
        r().drawSolidRect(rect, AffineTransform::IDENTITY, fill, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
    Color4B windowPixel(int x, int yUp) {
        Image* image = r().readPixels(Rect(float(x), float(kSide - 1 - yUp), 1, 1));
        return image ? image->getPixel(0, 0) : Color4B(1, 2, 3, 4);
    }
};

struct FillCase {
    const char* name;
    Color4B color;
    BlendFunc blend;
};

TEST_F(SdlRendererFastPathTest, BlendedFillsOnTheWindowMatchSdlsFillAndTheStraightBlend) {
    const FillCase cases[] = {
        {"dialog dimming", {27, 28, 30, 153}, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"alert dimming", {0, 0, 0, 100}, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"almost clear", {255, 255, 255, 1}, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"almost opaque", {10, 200, 30, 254}, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"opaque", {200, 100, 50, 255}, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"clear", {200, 100, 50, 0}, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"premultiplied pair acts normal", {90, 180, 250, 77}, BlendFunc::ALPHA_PREMULTIPLIED},
    };
    for (bool opaque : {true, false}) {
        Texture2D* ramp = r().createTexture(*rampPicture(opaque));
        ASSERT_NE(ramp, nullptr);
        Texture2D* target = r().createRenderTarget(kSide, kSide);
        ASSERT_NE(target, nullptr);
        for (const FillCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (opaque ? " over an opaque ramp" : " over a translucent ramp"));
            // An odd rectangle, so that rows and columns start and end off any even boundary.
            const Rect rect(3, 5, 201, 247);
            r().beginFrame(Color4B(0, 0, 0, 255));
            r().pushTarget(target);
            drawRampAndFill(ramp, rect, c.color);
            Image* sdl = r().readPixels(Rect(0, 0, kSide, kSide));
            r().popTarget();
            drawRampAndFill(ramp, rect, c.color);
            Image* fast = r().readPixels(Rect(0, 0, kSide, kSide));
            r().endFrame();
            ASSERT_NE(sdl, nullptr);
            ASSERT_NE(fast, nullptr);
            Image* base = rampPicture(opaque);
            int worstSdl = 0, worstBlend = 0, worstOutside = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const Color4B got = fast->getPixel(x, y);
                    worstSdl = std::max(worstSdl, channelDistance(got, sdl->getPixel(x, y)));
                    const bool inside = x >= 3 && x < 204 && y >= kSide - 252 && y < kSide - 5;
                    const Color4B under = base->getPixel(x, y);
                    if (!inside)
                        worstOutside = std::max(worstOutside, channelDistance(got, under));
                    else if (opaque)
                        worstBlend =
                            std::max(worstBlend, channelDistance(got, straightBlend(under, c.color)));
                }
            EXPECT_LE(worstSdl, kTolerance);
            EXPECT_LE(worstBlend, kTolerance);
            EXPECT_EQ(worstOutside, 0);
        }
    }
}

TEST_F(SdlRendererFastPathTest, BlendedFillsKeepToTheClipAndTheWindow) {
    const Color4B white(255, 255, 255, 255), dim(27, 28, 30, 153);
    const Color4B dimmed = straightBlend(white, dim);
    r().beginFrame(white);
    r().pushClip(Rect(40, 40, 100, 100));
    r().pushClip(Rect(60, 0, 200, 60));  // together: x 60..140, y 40..60
    // Larger than the window on every side.
    r().drawSolidRect(Rect(-50, -50, 400, 400), AffineTransform::IDENTITY, dim,
                      BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(colorNear(windowPixel(100, 50), dimmed, kTolerance));
    EXPECT_TRUE(colorNear(windowPixel(60, 40), dimmed, kTolerance));   // the clip's first pixel
    EXPECT_TRUE(colorNear(windowPixel(139, 59), dimmed, kTolerance));  // and its last
    EXPECT_TRUE(colorNear(windowPixel(59, 50), white, 0));             // left of it
    EXPECT_TRUE(colorNear(windowPixel(140, 50), white, 0));            // right of it
    EXPECT_TRUE(colorNear(windowPixel(100, 60), white, 0));            // above it
    EXPECT_TRUE(colorNear(windowPixel(100, 39), white, 0));            // below it
    r().popClip();
    r().pushClip(Rect(200, 200, 10, 10));  // outside the remaining clip: nothing is drawn
    r().drawSolidRect(Rect(0, 0, kSide, kSide), AffineTransform::IDENTITY, dim,
                      BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(colorNear(windowPixel(205, 205), white, 0));
    EXPECT_TRUE(colorNear(windowPixel(45, 45), white, 0));
    r().popClip();
    r().popClip();
    // Without a clip: the whole window, and a scaled, moved layer lands where its transform puts it.
    r().drawSolidRect(Rect(0, 0, 10, 10), AffineTransform{2, 0, 0, 3, 150, 100}, dim,
                      BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(colorNear(windowPixel(150, 100), dimmed, kTolerance));
    EXPECT_TRUE(colorNear(windowPixel(169, 129), dimmed, kTolerance));
    EXPECT_TRUE(colorNear(windowPixel(170, 129), white, 0));
    EXPECT_TRUE(colorNear(windowPixel(169, 130), white, 0));
    r().endFrame();
}

TEST_F(SdlRendererFastPathTest, BlendedFillsInARenderTargetLeaveTheWindowAlone) {
    const Color4B white(255, 255, 255, 255), dim(27, 28, 30, 153);
    Texture2D* target = r().createRenderTarget(64, 64);
    ASSERT_NE(target, nullptr);
    r().beginFrame(white);
    r().pushTarget(target);
    r().pushClip(Rect(0, 0, 32, 64));
    r().drawSolidRect(Rect(0, 0, 64, 64), AffineTransform::IDENTITY, dim, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    r().popClip();
    Image* inside = r().readPixels(Rect(0, 0, 64, 64));
    r().popTarget();
    ASSERT_NE(inside, nullptr);
    // Over the target's transparent start, inside its own clip only.
    EXPECT_TRUE(colorNear(inside->getPixel(10, 10), straightBlend(Color4B(0, 0, 0, 0), dim), kTolerance));
    EXPECT_TRUE(colorNear(inside->getPixel(40, 10), Color4B(0, 0, 0, 0), 0));
    EXPECT_TRUE(colorNear(windowPixel(10, 10), white, 0));
    EXPECT_TRUE(colorNear(windowPixel(100, 100), white, 0));
    // Once the target is popped, fills reach the window again.
    r().drawSolidRect(Rect(0, 0, 20, 20), AffineTransform::IDENTITY, dim, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(colorNear(windowPixel(10, 10), straightBlend(white, dim), kTolerance));
    r().endFrame();
}

struct CopyCase {
    const char* name;
    AffineTransform transform;  // of the 61x64 sprite quad
    Color4B color;
    bool flipX;
    Rect clip;  // empty: none
};

TEST_F(SdlRendererFastPathTest, BlendedCopiesOnTheWindowMatchSdlsCopy) {
    const CopyCase cases[] = {
        {"plain", {1, 0, 0, 1, 37, 41}, Color4B::WHITE, false, Rect()},
        {"faded", {1, 0, 0, 1, 37, 41}, Color4B(255, 255, 255, 153), false, Rect()},
        {"tinted", {1, 0, 0, 1, 37, 41}, Color4B(200, 120, 60, 255), false, Rect()},
        {"tinted and faded", {1, 0, 0, 1, 37, 41}, Color4B(200, 120, 60, 100), false, Rect()},
        {"scaled", {2.5f, 0, 0, 1.5f, 10, 20}, Color4B::WHITE, false, Rect()},
        {"scaled, tinted and faded", {2.5f, 0, 0, 1.5f, 10, 20}, Color4B(90, 255, 200, 120), false, Rect()},
        {"shrunk and faded", {0.5f, 0, 0, 0.75f, 10, 20}, Color4B(255, 255, 255, 33), false, Rect()},
        {"mirrored", {1, 0, 0, 1, 37, 41}, Color4B::WHITE, true, Rect()},
        {"half off the window", {1, 0, 0, 1, -30, 220}, Color4B::WHITE, false, Rect()},
        {"clipped", {3, 0, 0, 3, 20, 20}, Color4B(255, 255, 255, 200), false, Rect(50, 45, 77, 101)},
    };
    Texture2D* sprite = r().createTexture(*spritePicture());
    ASSERT_NE(sprite, nullptr);
    sprite->setAliasTexParameters();
    Texture2D* target = r().createRenderTarget(kSide, kSide);
    ASSERT_NE(target, nullptr);
    const Color4B clearColour(9, 9, 9, 255);
    for (bool opaque : {true, false}) {
        Texture2D* ramp = r().createTexture(*rampPicture(opaque));
        for (const CopyCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (opaque ? " over an opaque ramp" : " over a translucent ramp"));
            auto draw = [&] {
                r().drawTexture(ramp, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide),
                                AffineTransform::IDENTITY, Color4B::WHITE, BlendFunc::DISABLE);
                if (c.clip.size.width > 0) r().pushClip(c.clip);
                r().drawTexture(sprite, Rect(0, 0, 61, 64), engine::Size(61, 64), c.transform, c.color,
                                BlendFunc::ALPHA_NON_PREMULTIPLIED, c.flipX);
                if (c.clip.size.width > 0) r().popClip();
            };
            r().beginFrame(clearColour);
            r().pushTarget(target);
            draw();
            Image* sdl = r().readPixels(Rect(0, 0, kSide, kSide));
            r().popTarget();
            // Drawing into the target left the window as it was.
            EXPECT_TRUE(colorNear(windowPixel(60, 60), clearColour, 0));
            draw();
            Image* fast = r().readPixels(Rect(0, 0, kSide, kSide));
            r().endFrame();
            ASSERT_NE(sdl, nullptr);
            ASSERT_NE(fast, nullptr);
            int worst = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    worst = std::max(worst, channelDistance(fast->getPixel(x, y), sdl->getPixel(x, y)));
            EXPECT_LE(worst, kTolerance);
            // The sprite did land: its opaque top rows show its own colour.
            if (c.clip.size.width == 0 && c.color == Color4B::WHITE && !c.flipX && c.transform.a == 1) {
                const int left = int(c.transform.tx) + 20, top = kSide - int(c.transform.ty) - 64 + 2;
                if (left >= 0 && top >= 0)
                    EXPECT_TRUE(colorNear(fast->getPixel(left, top), Color4B(255 - 80, 8, 60 + 2, 255), 0));
            }
        }
    }
}

// A picture framed like the writing sheet: a translucent border (clear at the corners), an opaque
// inside whose rows the blend copies as they are.
Image* framedPicture() {
    constexpr int w = 90, h = 70, border = 6;
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(size_t(y) * w + x) * 4];
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            p[0] = static_cast<unsigned char>(x * 2);
            p[1] = static_cast<unsigned char>(255 - y * 3);
            p[2] = static_cast<unsigned char>(x + y);
            p[3] = edge >= border ? 255 : static_cast<unsigned char>(edge * 40);
        }
    Image* image = Image::create();
    image->initWithRawData(px.data(), w, h);
    return image;
}

TEST_F(SdlRendererFastPathTest, FramedPicturesOnTheWindowMatchSdlsCopy) {
    const CopyCase cases[] = {
        {"unscaled", {1, 0, 0, 1, 31, 47}, Color4B::WHITE, false, Rect()},
        {"shrunk", {0.5f, 0, 0, 0.5f, 31, 47}, Color4B::WHITE, false, Rect()},
        {"enlarged", {2.25f, 0, 0, 2.25f, 12, 30}, Color4B::WHITE, false, Rect()},
        {"clipped through the inside", {1, 0, 0, 1, 31, 47}, Color4B::WHITE, false, Rect(50, 50, 40, 30)},
        {"half off the window", {1, 0, 0, 1, 200, -20}, Color4B::WHITE, false, Rect()},
    };
    Texture2D* framed = r().createTexture(*framedPicture());
    ASSERT_NE(framed, nullptr);
    Texture2D* target = r().createRenderTarget(kSide, kSide);
    Texture2D* ramp = r().createTexture(*rampPicture(false));
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&] {
            r().drawTexture(ramp, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide),
                            AffineTransform::IDENTITY, Color4B::WHITE, BlendFunc::DISABLE);
            if (c.clip.size.width > 0) r().pushClip(c.clip);
            r().drawTexture(framed, Rect(0, 0, 90, 70), engine::Size(90, 70), c.transform, c.color,
                            BlendFunc::ALPHA_NON_PREMULTIPLIED, c.flipX);
            if (c.clip.size.width > 0) r().popClip();
        };
        r().beginFrame(Color4B(9, 9, 9, 255));
        r().pushTarget(target);
        draw();
        Image* sdl = r().readPixels(Rect(0, 0, kSide, kSide));
        r().popTarget();
        draw();
        Image* fast = r().readPixels(Rect(0, 0, kSide, kSide));
        r().endFrame();
        ASSERT_TRUE(sdl && fast);
        int worst = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                worst = std::max(worst, channelDistance(fast->getPixel(x, y), sdl->getPixel(x, y)));
        EXPECT_LE(worst, kTolerance);
    }
}

// A turned picture is drawn by SDL the first time and from a kept turned copy once the same turn
// at the same place comes again: the frames must not differ.
TEST_F(SdlRendererFastPathTest, TurnedPicturesLookTheSameFromTheKeptCopy) {
    auto turned = [](float degrees, float x, float y, float scale) {
        const float a = degrees * float(M_PI) / 180.0f;
        return AffineTransform{
            scale * std::cos(a), scale * std::sin(a), -scale * std::sin(a), scale * std::cos(a), x, y};
    };
    const CopyCase cases[] = {
        {"a sixth of a turn", turned(60, 120.25f, 40.5f, 1), Color4B::WHITE, false, Rect()},
        {"slightly back", turned(-16, 90.75f, 100.125f, 1), Color4B::WHITE, false, Rect()},
        {"faded and scaled", turned(200, 180.5f, 150.5f, 1.5f), Color4B(255, 255, 255, 140), false, Rect()},
        {"tinted and mirrored", turned(33, 100, 120, 1), Color4B(200, 120, 60, 255), true, Rect()},
        {"clipped", turned(45, 110.5f, 60.25f, 1), Color4B::WHITE, false, Rect(100, 70, 40, 50)},
        {"near the window's edge", turned(20, 10.5f, 5.5f, 1), Color4B::WHITE, false, Rect()},
    };
    Texture2D* sprite = r().createTexture(*spritePicture());
    ASSERT_NE(sprite, nullptr);
    Texture2D* ramp = r().createTexture(*rampPicture(false));
    r().beginFrame(Color4B(9, 9, 9, 255));
    r().drawTexture(ramp, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide), AffineTransform::IDENTITY,
                    Color4B::WHITE, BlendFunc::DISABLE);
    RefPtr<Image> bare = r().readPixels(Rect(0, 0, kSide, kSide));
    r().endFrame();
    ASSERT_NE(bare.get(), nullptr);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Image*> frames;
        for (int frame = 0; frame < 3; ++frame) {
            r().beginFrame(Color4B(9, 9, 9, 255));
            r().drawTexture(ramp, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide),
                            AffineTransform::IDENTITY, Color4B::WHITE, BlendFunc::DISABLE);
            if (c.clip.size.width > 0) r().pushClip(c.clip);
            r().drawTexture(sprite, Rect(0, 0, 61, 64), engine::Size(61, 64), c.transform, c.color,
                            BlendFunc::ALPHA_NON_PREMULTIPLIED, c.flipX);
            if (c.clip.size.width > 0) r().popClip();
            frames.push_back(r().readPixels(Rect(0, 0, kSide, kSide)));
            r().endFrame();
            ASSERT_NE(frames.back(), nullptr);
        }
        int worst = 0, covered = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const Color4B first = frames[0]->getPixel(x, y);
                for (int f = 1; f < 3; ++f)
                    worst = std::max(worst, channelDistance(frames[f]->getPixel(x, y), first));
                covered += channelDistance(first, bare->getPixel(x, y)) > 0;
            }
        EXPECT_LE(worst, kTolerance);
        EXPECT_GT(covered, 400);  // the picture did land
    }
}

// An ink layer (a render target) blended onto the window is read from a copy in memory that follows
// every draw into the target: strokes added frame by frame, one far away, and a transparent clear.
TEST_F(SdlRendererFastPathTest, RenderTargetsOnTheWindowFollowWhatIsDrawnIntoThem) {
    Texture2D* ink = r().createRenderTarget(kSide, kSide);
    Texture2D* sdlSide = r().createRenderTarget(kSide, kSide);
    Texture2D* ramp = r().createTexture(*rampPicture(false));
    ASSERT_TRUE(ink && sdlSide && ramp);
    // A dab of ink: an opaque square with a translucent rim, in window units (y up).
    auto dab = [&](float x, float y, float side) {
        const Color4B solid(20, 30, 200, 255), rim(20, 30, 200, 90);
        const float k = 3;
        const V2F_C4B v[8] = {{Vec2(x - k, y - k), rim},
                              {Vec2(x + side + k, y - k), rim},
                              {Vec2(x + side + k, y + side + k), rim},
                              {Vec2(x - k, y + side + k), rim},
                              {Vec2(x, y), solid},
                              {Vec2(x + side, y), solid},
                              {Vec2(x + side, y + side), solid},
                              {Vec2(x, y + side), solid}};
        const uint16_t idx[12] = {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7};
        r().pushTarget(ink);
        r().drawTriangles(v, 8, idx, 12, BlendFunc::ALPHA_NON_PREMULTIPLIED);
        r().popTarget();
    };
    auto show = [&] {
        r().drawTexture(ramp, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide), AffineTransform::IDENTITY,
                        Color4B::WHITE, BlendFunc::DISABLE);
        r().drawTexture(ink, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide), AffineTransform::IDENTITY,
                        Color4B::WHITE, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    };
    struct Step {
        const char* name;
        std::function<void()> draw;
    };
    const Step steps[] = {
        {"a first dab", [&] { dab(40, 40, 30); }},
        {"a dab beside it", [&] { dab(75, 50, 20); }},
        {"a dab far away", [&] { dab(200, 200, 40); }},
        {"nothing new", [] {}},
        {"cleared, then one dab",
         [&] {
             r().pushTarget(ink);
             r().clear(Color4B(0, 0, 0, 0));
             r().popTarget();
             dab(120, 20, 25);
         }},
    };
    r().pushTarget(ink);
    r().clear(Color4B(0, 0, 0, 0));
    r().popTarget();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        r().beginFrame(Color4B(9, 9, 9, 255));
        step.draw();
        r().pushTarget(sdlSide);
        show();
        Image* sdl = r().readPixels(Rect(0, 0, kSide, kSide));
        r().popTarget();
        show();
        Image* fast = r().readPixels(Rect(0, 0, kSide, kSide));
        r().endFrame();
        ASSERT_TRUE(sdl && fast);
        int worst = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                worst = std::max(worst, channelDistance(fast->getPixel(x, y), sdl->getPixel(x, y)));
        EXPECT_LE(worst, kTolerance);
    }
}

// A render target drawn scaled onto the window is drawn from a scaled copy once it has stayed as it
// was for a while (read back over a few frames, scaled on a worker): the window must get exactly
// the pixels of SDL's direct scaled draw of the target, before and after the copy is there, and
// again after something new is drawn into the target.
TEST_F(SdlRendererFastPathTest, ScaledRenderTargetsLookTheSameFromTheKeptCopy) {
    Texture2D* ramp = r().createTexture(*rampPicture(false));
    ASSERT_TRUE(ramp);
    for (const bool linear : {true, false}) {
        SCOPED_TRACE(linear ? "linear" : "nearest");
        Texture2D* target = r().createRenderTarget(kSide, kSide);
        ASSERT_TRUE(target);
        if (!linear) target->setAliasTexParameters();
        auto fill = [&](const Color4B& over) {
            r().pushTarget(target);
            r().clear(Color4B(0, 0, 0, 0));
            r().drawTexture(ramp, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide),
                            AffineTransform::IDENTITY, Color4B::WHITE, BlendFunc::DISABLE);
            r().drawSolidRect(Rect(60, 70, 90, 60), AffineTransform::IDENTITY, over,
                              BlendFunc::ALPHA_NON_PREMULTIPLIED);
            r().popTarget();
        };
        // A part of the target shrunk, faded, and placed off the whole pixel.
        auto frame = [&] {
            r().beginFrame(Color4B(9, 40, 9, 255));
            r().drawTexture(target, Rect(16, 8, 200, 220), engine::Size(200, 220),
                            AffineTransform{0.71f, 0, 0, 0.83f, 20.4f, 10.6f}, Color4B(255, 255, 255, 200),
                            BlendFunc::ALPHA_NON_PREMULTIPLIED);
            Image* shot = r().readPixels(Rect(0, 0, kSide, kSide));
            r().endFrame();
            return shot;
        };
        auto sameAs = [](Image* a, Image* b) {
            int differing = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) differing += !(a->getPixel(x, y) == b->getPixel(x, y));
            return differing;
        };
        for (const Color4B over : {Color4B(200, 30, 30, 255), Color4B(30, 30, 200, 120)}) {
            fill(over);
            Image* direct = frame();  // just drawn into: drawn directly
            ASSERT_TRUE(direct);
            direct->retain();
            for (int i = 0; i < 20; ++i) {
                Image* later = frame();
                ASSERT_TRUE(later);
                EXPECT_EQ(sameAs(later, direct), 0) << "frame " << i;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            direct->release();
        }
    }
}

// A render target whose pixels were handed over (as the save hands over the writing it read back)
// gets its scaled copy made from them on a worker as soon as it is asked for, with no frames of
// reading back: the window shows exactly SDL's direct scaled draw in every frame, and the copy is
// the one made from what was handed over (pixels handed over that differ show once it is there).
TEST_F(SdlRendererFastPathTest, ScaledRenderTargetsPreparedFromHandedOverPixelsLookTheSame) {
    Texture2D* ramp = r().createTexture(*rampPicture(false));
    ASSERT_TRUE(ramp);
    const Rect part(16, 8, 200, 220);
    const AffineTransform at{0.71f, 0, 0, 0.83f, 20.4f, 10.6f};
    auto frame = [&](Texture2D* target) {
        r().beginFrame(Color4B(9, 40, 9, 255));
        r().drawTexture(target, part, part.size, at, Color4B::WHITE, BlendFunc::ALPHA_NON_PREMULTIPLIED);
        Image* shot = r().readPixels(Rect(0, 0, kSide, kSide));
        r().endFrame();
        return shot;
    };
    auto differing = [](Image* a, Image* b) {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) n += !(a->getPixel(x, y) == b->getPixel(x, y));
        return n;
    };
    for (const bool truthful : {true, false}) {
        SCOPED_TRACE(truthful ? "its own pixels" : "other pixels");
        Texture2D* target = r().createRenderTarget(kSide, kSide);
        ASSERT_TRUE(target);
        r().pushTarget(target);
        r().clear(Color4B(0, 0, 0, 0));
        r().drawTexture(ramp, Rect(0, 0, kSide, kSide), engine::Size(kSide, kSide), AffineTransform::IDENTITY,
                        Color4B::WHITE, BlendFunc::DISABLE);
        r().drawSolidRect(Rect(60, 70, 90, 60), AffineTransform::IDENTITY, Color4B(30, 30, 200, 120),
                          BlendFunc::ALPHA_NON_PREMULTIPLIED);
        Image* held = r().readPixels(Rect(0, 0, kSide, kSide));
        r().popTarget();
        ASSERT_TRUE(held);
        auto pixels = std::make_shared<ImageData>();
        pixels->width = kSide;
        pixels->height = kSide;
        pixels->rgba.assign(held->getData(), held->getData() + held->getDataLen());
        if (!truthful)
            for (size_t i = 0; i < pixels->rgba.size(); i += 4) pixels->rgba[i] ^= 0x80;
        Image* direct = frame(target);  // before anything is handed over: SDL's direct draw
        ASSERT_TRUE(direct);
        direct->retain();
        r().offerTargetPixels(target, pixels);
        // Started now, kept by a call of a later frame once the worker is done.
        EXPECT_FALSE(r().prepareScaledCopy(target, part, part.size, at));
        int keptAt = -1, changedAfter = 0;
        for (int i = 0; i < 20; ++i) {
            if (keptAt < 0 && r().prepareScaledCopy(target, part, part.size, at)) keptAt = i;
            Image* later = frame(target);
            ASSERT_TRUE(later);
            const int n = differing(later, direct);
            if (truthful) EXPECT_EQ(n, 0) << "frame " << i;
            changedAfter += keptAt >= 0 && n > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_GE(keptAt, 0);
        EXPECT_LE(keptAt, 10);
        // The copy drawn is the one made from what was handed over.
        if (!truthful) EXPECT_EQ(changedAfter, 20 - keptAt);
        direct->release();
    }
}

}  // namespace

// A picture drawn under the next one (a record's small sheet under its saved writing): the pixels
// come out as the two drawn one after the other, and only where the next one is copied opaque does
// the first leave the window alone (seen by leaving the next one out).
TEST_F(SdlRendererFastPathTest, APictureUnderTheNextLeavesOutOnlyWhatTheNextPaintsOpaque) {
    Texture2D* under = r().createTexture(*rampPicture(false));
    Texture2D* framed = r().createTexture(*framedPicture());
    ASSERT_NE(under, nullptr);
    ASSERT_NE(framed, nullptr);
    struct UnderCase {
        const char* name;
        AffineTransform transform;  // the framed picture's
        Color4B color;
        bool flipX, sameTexture;
        Rect clip;
        bool leavesOut;
    };
    const UnderCase cases[] = {
        {"scaled", {2.1f, 0, 0, 2.3f, 17, 23}, Color4B::WHITE, false, false, Rect(), true},
        {"shrunk", {0.7f, 0, 0, 0.6f, 101, 3}, Color4B::WHITE, false, false, Rect(), true},
        {"as it is", {1, 0, 0, 1, 37, 41}, Color4B::WHITE, false, false, Rect(), true},
        {"scaled and clipped",
         {2.1f, 0, 0, 2.3f, 17, 23},
         Color4B::WHITE,
         false,
         false,
         Rect(50, 45, 77, 101),
         true},
        {"half off the window", {2, 0, 0, 2, -60, 200}, Color4B::WHITE, false, false, Rect(), true},
        {"faded", {2.1f, 0, 0, 2.3f, 17, 23}, Color4B(255, 255, 255, 200), false, false, Rect(), false},
        {"as it is, faded", {1, 0, 0, 1, 37, 41}, Color4B(255, 255, 255, 200), false, false, Rect(), false},
        {"as it is, mirrored", {1, 0, 0, 1, 37, 41}, Color4B::WHITE, true, false, Rect(), false},
        {"tinted", {2.1f, 0, 0, 2.3f, 17, 23}, Color4B(200, 255, 255, 255), false, false, Rect(), false},
        {"mirrored", {2.1f, 0, 0, 2.3f, 17, 23}, Color4B::WHITE, true, false, Rect(), false},
        {"turned", {0, 1.5f, -1.5f, 0, 200, 20}, Color4B::WHITE, false, false, Rect(), false},
        {"the same picture", {2.1f, 0, 0, 2.3f, 17, 23}, Color4B::WHITE, false, true, Rect(), false},
    };
    const Color4B clearColour(9, 9, 9, 255);
    // The ramp shrunk under everything, so that its own scaled copy is drawn.
    const AffineTransform underAt{0.9f, 0, 0, 0.95f, 5, 3};
    for (const UnderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same picture under itself: the framed one, whose opaque inside would be left out.
        Texture2D* first = c.sameTexture ? framed : under;
        const Rect firstRect = c.sameTexture ? Rect(0, 0, 90, 70) : Rect(0, 0, kSide, kSide);
        Texture2D* next = framed;
        const Rect nextRect(0, 0, 90, 70);
        const Renderer::TextureQuad underQuad{first,   firstRect,      firstRect.size,
                                              underAt, Color4B::WHITE, BlendFunc::ALPHA_NON_PREMULTIPLIED};
        const Renderer::TextureQuad nextQuad{
            next, nextRect, nextRect.size, c.transform, c.color, BlendFunc::ALPHA_NON_PREMULTIPLIED, c.flipX};
        auto frame = [&](bool underNext, bool drawNext) {
            r().beginFrame(clearColour);
            if (c.clip.size.width > 0) r().pushClip(c.clip);
            if (underNext)
                r().drawTextureUnder(underQuad, nextQuad);
            else
                r().drawTexture(first, firstRect, firstRect.size, underAt, Color4B::WHITE,
                                BlendFunc::ALPHA_NON_PREMULTIPLIED);
            if (drawNext)
                r().drawTexture(next, nextRect, nextRect.size, c.transform, c.color,
                                BlendFunc::ALPHA_NON_PREMULTIPLIED, c.flipX);
            if (c.clip.size.width > 0) r().popClip();
            Image* image = r().readPixels(Rect(0, 0, kSide, kSide));
            r().endFrame();
            return RefPtr<Image>(image);
        };
        // Twice each: the second frame draws from the kept scaled copies.
        for (int i = 0; i < 2; ++i) {
            RefPtr<Image> both = frame(false, true), underBoth = frame(true, true);
            RefPtr<Image> alone = frame(false, false), underAlone = frame(true, false);
            ASSERT_TRUE(both && underBoth && alone && underAlone);
            int differ = 0, leftOut = 0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    differ += !(both->getPixel(x, y) == underBoth->getPixel(x, y));
                    leftOut += !(alone->getPixel(x, y) == underAlone->getPixel(x, y));
                }
            EXPECT_EQ(differ, 0);
            if (c.leavesOut)
                EXPECT_GT(leftOut, 200);
            else
                EXPECT_EQ(leftOut, 0);
        }
    }
}

// Parts of one picture drawn in turn, an opaque part and a translucent one: each is drawn as its
// own pixels say (the translucent one blends over the window), whichever was drawn before.
TEST_F(SdlRendererFastPathTest, PartsOfOnePictureDrawnInTurnBlendAsTheirOwnPixelsSay) {
    // spritePicture: rows 0-7 opaque, 8-15 clear, the rest translucent; pixel (x, y) is
    // (255 - 4x, 4y, 3x + y, (5x + 16y) & 255).
    Texture2D* sprite = r().createTexture(*spritePicture());
    ASSERT_NE(sprite, nullptr);
    const Color4B clearColour(9, 90, 9, 255);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        r().beginFrame(clearColour);
        // Unscaled, side by side at the bottom of the window: rows 0-7, then rows 16-23.
        r().drawTexture(sprite, Rect(0, 0, 61, 8), engine::Size(61, 8), AffineTransform::translation(0, 0),
                        Color4B::WHITE, BlendFunc::ALPHA_NON_PREMULTIPLIED);
        r().drawTexture(sprite, Rect(0, 16, 61, 8), engine::Size(61, 8), AffineTransform::translation(100, 0),
                        Color4B::WHITE, BlendFunc::ALPHA_NON_PREMULTIPLIED);
        // Three rows up from the bottom: row 4 of the first part, row 20 of the second.
        EXPECT_TRUE(colorNear(windowPixel(20, 3), Color4B(255 - 80, 16, 64, 255), 0));
        EXPECT_TRUE(colorNear(windowPixel(110, 3), straightBlend(clearColour, Color4B(215, 80, 50, 114)),
                              kTolerance));
        r().endFrame();
    }
}
