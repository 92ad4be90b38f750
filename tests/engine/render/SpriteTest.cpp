// Sprites and scale-9 sprites in a running scene, checked on the drawn frame.
#include <gtest/gtest.h>

#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/TestPictures.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::colorNear;

namespace {

// Black is what the window shows where nothing is drawn. These constants live at namespace scope,
// so the picture lambdas below can use them without capturing.
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kBlack(0, 0, 0, 255);

// Each test starts with a running scene and a picture file whose halves and top row differ in
// colour, so a flip, a wrong rectangle or an upside-down copy shows in a single probe.
class SpriteTest : public lianzi::test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        scene = Scene::create();
        headless().run(scene);
        // 40x20: left half red, right half green; the top row blue.
        halves = lianzi::test::writePicture(headless().tempDir(), "halves.png", 40, 20, [](int x, int y) {
            return y == 0 ? kBlue : (x < 20 ? kRed : kGreen);
        });
    }
    Scene* scene = nullptr;
    std::string halves;
};

TEST_F(SpriteTest, ShowsThePictureCentredOnItsPositionAtItsPixelSize) {
    Sprite* sprite = Sprite::create(halves);
    ASSERT_TRUE(sprite->hasTexture());
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
    // The default anchor is the middle, so the 40 by 20 picture covers x 80 to 120 and y 90 to
    // 110. The probes at x 78 and y 111 lie just outside it.
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    headless().step();
    EXPECT_TRUE(colorNear(headless().pixelAt(85, 100), kRed, 0));
    EXPECT_TRUE(colorNear(headless().pixelAt(115, 100), kGreen, 0));
    EXPECT_TRUE(colorNear(headless().pixelAt(100, 109), kBlue, 0));  // top row at the top
    EXPECT_TRUE(colorNear(headless().pixelAt(78, 100), kBlack, 0));
    EXPECT_TRUE(colorNear(headless().pixelAt(100, 111), kBlack, 0));
}

TEST_F(SpriteTest, TextureRectPicksPixelsFromTheTopLeftAndSetsTheContentSize) {
    Sprite* sprite = Sprite::create(halves, Rect(20, 0, 20, 10));  // right half, top 10 rows
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(200, 200);
    scene->addChild(sprite);
    headless().step();
    EXPECT_TRUE(colorNear(headless().pixelAt(210, 205), kGreen, 0));
    // The sprite covers y 200 to 210 and y grows upwards, so 209 is its topmost row, where the
    // picture is blue.
    EXPECT_TRUE(colorNear(headless().pixelAt(210, 209), kBlue, 0));
    EXPECT_TRUE(colorNear(headless().pixelAt(221, 205), kBlack, 0));

    // Replacing the texture keeps the rectangle; a new rectangle changes the size.
    sprite->setTextureRect(Rect(0, 10, 10, 10));
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    headless().step();
    EXPECT_TRUE(colorNear(headless().pixelAt(205, 205), kRed, 0));
    // This point was covered while the sprite was 20 wide. It must be black now that it is 10
    // wide, which shows that the drawn size follows the new rectangle.
    EXPECT_TRUE(colorNear(headless().pixelAt(212, 205), kBlack, 0));
}

TEST_F(SpriteTest, FlipScaleAndOpacityApplyToThePicture) {
    Sprite* sprite = Sprite::create(halves);
    sprite->setPosition(300, 300);
    sprite->setFlippedX(true);
    sprite->setScale(2);
    // At scale 2 the sprite covers x 260 to 340. Half opacity over black leaves about 128 of a
    // full channel, and the tolerance of 2 allows for rounding in the blend.
    sprite->setOpacity(128);
    scene->addChild(sprite);
    headless().step();
    EXPECT_TRUE(colorNear(headless().pixelAt(270, 300), Color4B(0, 128, 0, 255), 2));  // green now left
    EXPECT_TRUE(colorNear(headless().pixelAt(330, 300), Color4B(128, 0, 0, 255), 2));
}

TEST_F(SpriteTest, AMissingPictureGivesAnEmptySpriteThatDrawsNothing) {
    Sprite* sprite = Sprite::create("no/such/picture.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->hasTexture());
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    // A missing picture does not stop the game, so the log is the place where its name can be
    // found.
    EXPECT_TRUE(headless().logContains("no/such/picture.png"));
    EXPECT_EQ(SpriteFrame::create("no/such/picture.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("no/such/picture.png"), nullptr);
    sprite->setPosition(50, 50);
    // A failed replacement must neither crash nor give this sprite a texture; the frame below is
    // still black at its position.
    sprite->setTexture(std::string("also/missing.png"));  // leaves it as it is
    scene->addChild(sprite);
    headless().step();
    EXPECT_TRUE(colorNear(headless().pixelAt(50, 50), kBlack, 0));

    Scale9Sprite* box = Scale9Sprite::create("no/such/box.png", Rect::ZERO, Rect(4, 4, 2, 2));
    ASSERT_NE(box, nullptr);
    // The box is given a size, unlike the empty sprite above, so the black pixel shows that a
    // scale-9 sprite without a picture draws nothing even where it has an area.
    box->setContentSize(Size(100, 100));
    box->setPosition(200, 200);
    scene->addChild(box);
    headless().step();
    EXPECT_TRUE(colorNear(headless().pixelAt(200, 200), kBlack, 0));
}

TEST_F(SpriteTest, TheCacheLoadsAPictureOnce) {
    Texture2D* a = TextureCache::getInstance()->addImage(halves);
    Texture2D* b = TextureCache::getInstance()->addImage(halves);
    // The pointers are compared before the texture is removed; afterwards they may no longer refer
    // to a live object and are not used.
    EXPECT_EQ(a, b);
    TextureCache::getInstance()->removeTexture(a);
    // The file is still on disk, so the null result also shows that this call only looks up the
    // cache and does not load.
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(halves), nullptr);
}

// A 30x30 frame: a 10-pixel red border round a green centre, and one blue corner pixel.
TEST_F(SpriteTest, ScaleNineKeepsTheCornersAndStretchesTheMiddle) {
    const std::string framePath =
        lianzi::test::writePicture(headless().tempDir(), "frame.png", 30, 30, [](int x, int y) {
            // The single blue pixel is tested before the border, which would otherwise claim it.
            // It marks the picture's top-left, so a box drawn flipped or turned is found out.
            if (x == 0 && y == 0) return kBlue;
            const bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
            return border ? kRed : kGreen;
        });
    // The picture is 30 wide and high, so cutting it in thirds gives the same 10-pixel border as
    // the explicit insets, and one set of expectations serves both cases.
    struct Case {
        const char* name;
        Rect insets;
        Size size;
    } cases[] = {
        {"insets given", Rect(10, 10, 10, 10), Size(200, 120)},
        {"zero insets cut in thirds", Rect::ZERO, Size(200, 120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box of the previous case is removed, or it could cover for a new one that fails to
        // draw.
        scene->removeAllChildren();
        Scale9Sprite* box = Scale9Sprite::create(framePath, Rect(0, 0, 30, 30), c.insets);
        EXPECT_EQ(box->getOriginalSize(), Size(30, 30));
        box->setPreferredSize(c.size);
        EXPECT_EQ(box->getContentSize(), c.size);
        box->setAnchorPoint(Vec2(0, 0));
        box->setPosition(100, 100);
        scene->addChild(box);
        headless().step();
        // Border stays 10 wide on every side; the centre fills the rest.
        EXPECT_TRUE(colorNear(headless().pixelAt(105, 160), kRed, 0));
        // The box covers x 100 to 300 and y 100 to 220. Probes at 111 and 288 sit just inside the
        // 10-pixel borders, so a border stretched along with the middle would turn them red.
        EXPECT_TRUE(colorNear(headless().pixelAt(111, 160), kGreen, 0));
        EXPECT_TRUE(colorNear(headless().pixelAt(288, 160), kGreen, 0));
        EXPECT_TRUE(colorNear(headless().pixelAt(295, 160), kRed, 0));
        EXPECT_TRUE(colorNear(headless().pixelAt(200, 105), kRed, 0));
        EXPECT_TRUE(colorNear(headless().pixelAt(200, 112), kGreen, 0));
        EXPECT_TRUE(colorNear(headless().pixelAt(200, 215), kRed, 0));
        EXPECT_TRUE(colorNear(headless().pixelAt(100, 219), kBlue, 0));  // picture's top-left at the top-left
        // One pixel past the right edge must be empty, which checks that the stretching stops at
        // the wanted size.
        EXPECT_TRUE(colorNear(headless().pixelAt(301, 160), kBlack, 0));
    }
}

TEST_F(SpriteTest, ScaleNineSmallerThanItsCapsShrinksThemWithoutGaps) {
    const std::string framePath =
        lianzi::test::writePicture(headless().tempDir(), "frame.png", 30, 30, [](int, int) { return kRed; });
    Scale9Sprite* box = Scale9Sprite::create(framePath, Rect(0, 0, 30, 30), Rect(10, 10, 10, 10));
    // Two caps of 10 need 20 pixels but only 12 are there, so the caps have to shrink and no room
    // is left for the middle.
    box->setContentSize(Size(12, 12));
    box->setAnchorPoint(Vec2(0, 0));
    box->setPosition(40, 40);
    scene->addChild(box);
    headless().step();
    // Every column is checked because rounding could leave a hole between the shrunken caps. The
    // picture is all red, so such a hole would show as black.
    for (int x = 40; x < 52; ++x) EXPECT_TRUE(colorNear(headless().pixelAt(x, 46), kRed, 0)) << x;
    EXPECT_TRUE(colorNear(headless().pixelAt(52, 46), kBlack, 0));
}

// Pictures with transparent and half-transparent parts over a coloured background, drawn plain,
// scaled and faded: what shows through must not depend on how the back end speeds the copy up.
TEST_F(SpriteTest, TransparentPartsShowWhatIsBehindAtAnyScaleAndOpacity) {
    // 60x60: opaque blue border 20 wide, a transparent centre, a half-transparent white band at the
    // top 10 rows of the centre column.
    const std::string ring =
        lianzi::test::writePicture(headless().tempDir(), "ring.png", 60, 60, [](int x, int y) {
            // The border is decided first, so the rows below 30 tested next are in fact rows 20 to
            // 29 of the centre columns.
            const bool border = x < 20 || x >= 40 || y < 20 || y >= 40;
            if (border) return kBlue;
            if (y < 30) return Color4B(255, 255, 255, 128);
            return Color4B(0, 0, 0, 0);
        });
    // The opaque red layer lies behind each sprite, so whatever shows through the hole or the band
    // is red.
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    struct Case {
        const char* name;
        float scale;
        uint8_t opacity;
    } cases[] = {{"plain", 1, 255},
                 {"scaled up", 2, 255},
                 {"scaled down", 0.5f, 255},
                 {"faded", 1, 128},
                 {"scaled and faded", 2, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::create(ring);
        sprite->setPosition(400, 400);
        sprite->setScale(c.scale);
        sprite->setOpacity(c.opacity);
        scene->addChild(sprite);
        headless().step();
        // The probes are offsets from the sprite's centre multiplied by the scale, so each one
        // stays in the same part of the picture: 25 to the left falls in the border, 5 down in the
        // hole and 5 up in the white band.
        const float k = c.scale;
        const float a = c.opacity / 255.0f;
        // Opaque blue at opacity a over red keeps 1 - a of the red. At opacity 128, a is about
        // 0.502, giving red near 127 and blue near 128.
        const Color4B border(uint8_t(255 * (1 - a)), 0, uint8_t(255 * a), 255);
        EXPECT_TRUE(colorNear(headless().pixelAt(int(400 - 25 * k), 400), border, 2));  // border
        EXPECT_TRUE(colorNear(headless().pixelAt(400, int(400 - 5 * k)), kRed, 0));     // hole
        // White at half (times the opacity) over red; software blending keeps alpha within 2 of 255.
        const uint8_t wash = uint8_t(255 * a * 0.5f + 0.5f);
        EXPECT_TRUE(colorNear(headless().pixelAt(400, int(400 + 5 * k)), Color4B(255, wash, wash, 255), 3));
        // Without this the next, perhaps smaller or fainter, sprite would be drawn over the
        // present one and the hole and border would mix both.
        sprite->removeFromParent();
    }
}

TEST_F(SpriteTest, OpacityAndColourChangesShowInTheNextFrame) {
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
    Sprite* sprite = Sprite::create(halves);
    sprite->setPosition(500, 300);
    sprite->setScale(3);
    scene->addChild(sprite);
    // The values fall to 0 and rise again, passing 128 and 255 twice, so a picture prepared for an
    // earlier opacity and wrongly kept would give the wrong red.
    const uint8_t steps[] = {255, 200, 128, 0, 128, 255};
    for (uint8_t opacity : steps) {
        SCOPED_TRACE(int(opacity));
        sprite->setOpacity(opacity);
        headless().step();
        // At scale 3 the sprite covers x 440 to 560, so 470 lies in its red half. Full red over
        // black at a given opacity comes out as that same number.
        EXPECT_TRUE(colorNear(headless().pixelAt(470, 300), Color4B(opacity, 0, 0, 255), 2));
    }
    // The loop ends at full opacity, so the darkening to 128 seen below comes from the colour
    // alone. Both halves are probed because the tint must act on red and green alike.
    sprite->setColor(Color3B(128, 128, 128));
    headless().step();
    EXPECT_TRUE(colorNear(headless().pixelAt(470, 300), Color4B(128, 0, 0, 255), 2));
    EXPECT_TRUE(colorNear(headless().pixelAt(530, 300), Color4B(0, 128, 0, 255), 2));
}

}  // namespace
