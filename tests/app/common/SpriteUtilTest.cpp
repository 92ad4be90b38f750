/*
 * Checks how a sprite is given part of a picture file, with the rectangle counted from the bottom
 * left while the sprite's texture rectangle counts from the top. The fixture writes a small PNG
 * into the temporary folder, and the tests load it and read back the texture and its rectangle.
 * Empty rectangles, unreadable files and a null sprite are covered as well.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Classes/common/SpriteUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

class SpriteUtilTest : public HeadlessTest {
protected:
    // A 40 x 20 picture: the top half red, the bottom half blue.
    std::string writePicture() {
        std::vector<unsigned char> rgba(40 * 20 * 4);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                // Four bytes per pixel and 40 pixels per row, with row 0 at the top; green keeps
                // the zero the vector was filled with.
                unsigned char* p = &rgba[(y * 40 + x) * 4];
                p[0] = y < 10 ? 255 : 0;
                p[2] = y < 10 ? 0 : 255;
                p[3] = 255;
            }
        Image* image = Image::create();
        image->initWithRawData(rgba.data(), 40, 20);
        const std::string path = headless().tempDir() + "/writing.png";
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(image->saveToFile(path));
        return path;
    }
};

TEST_F(SpriteUtilTest, RectIsMeasuredFromTheBottomLeft) {
    const std::string path = writePicture();
    Sprite* sprite = Sprite::create();
    // The lower-left quarter of the picture: rows 10..19 counted from the top.
    spriteUpdateTextureWithRect(sprite, path, Rect(0, 0, 20, 10));
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 40);
    // The y is turned over: 20 - 0 - 10 = 10 rows from the top.
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 10, 20, 10));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));

    spriteUpdateTextureWithRect(sprite, path, Rect(5, 12, 30, 8));
    // Here 20 - 12 - 8 = 0, a rectangle that touches the top edge.
    EXPECT_EQ(sprite->getTextureRect(), Rect(5, 0, 30, 8));
}

TEST_F(SpriteUtilTest, EmptyRectShowsTheWholePicture) {
    const std::string path = writePicture();
    Sprite* sprite = Sprite::create();
    // A width of 0 is enough to count as empty; the offset and the height are then ignored.
    spriteUpdateTextureWithRect(sprite, path, Rect(3, 4, 0, 10));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 40, 20));
    spriteUpdateTextureWithRect(sprite, path, Rect::ZERO);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 40, 20));
}

TEST_F(SpriteUtilTest, UnreadablePictureLeavesTheSpriteAlone) {
    const std::string path = writePicture();
    Sprite* sprite = Sprite::create();
    spriteUpdateTextureWithRect(sprite, path, Rect(0, 0, 20, 10));
    Texture2D* before = sprite->getTexture();

    const std::string broken = headless().tempDir() + "/broken.png";
    // Begins like a PNG, but no picture can be decoded from it. The temporary stream closes at the
    // end of the statement, so the text is on disk before it is read.
    std::ofstream(broken) << "\x89PNG not really";
    for (const std::string& p : {broken, headless().tempDir() + "/missing.png", std::string()}) {
        SCOPED_TRACE(p);
        spriteUpdateTextureWithRect(sprite, p, Rect::ZERO);
        EXPECT_EQ(sprite->getTexture(), before);
        // Still the rectangle of the first call: Rect::ZERO would have shown the whole picture, so
        // a failed load changes neither texture nor rectangle.
        EXPECT_EQ(sprite->getTextureRect(), Rect(0, 10, 20, 10));
    }
    // A null sprite is accepted, even with a picture that can be read.
    spriteUpdateTextureWithRect(nullptr, path, Rect::ZERO);
}

}  // namespace
