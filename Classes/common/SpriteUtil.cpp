/*
 * Replaces what a sprite shows with part of another picture. The file variant reads and decodes
 * during the call, then passes a new texture to the texture variant, which converts the rectangle
 * and changes the sprite. The checks precede the first change.
 */
#include "Classes/common/SpriteUtil.h"

#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace engine;

void spriteUpdateTextureWithRect(Sprite* sprite, const std::string& picturePath, const Rect& rect) {
    if (!sprite) return;
    const std::vector<unsigned char> data = FileUtils::getInstance()->getDataFromFile(picturePath);
    Image* image = Image::create();
    if (data.empty() || !image->initWithImageData(data.data(), data.size()) || image->getHeight() == 0)
        return;

    spriteSetTextureWithRect(sprite, Texture2D::createWithImage(image), rect);
}

void spriteSetTextureWithRect(Sprite* sprite, Texture2D* texture, const Rect& rect) {
    if (!sprite || !texture || texture->getPixelsHigh() == 0) return;
    const float w = static_cast<float>(texture->getPixelsWide());
    // The height also flips the rectangle: in a texture 100 high, y 10 and height 30 give top 100
    // - 10 - 30 = 60.
    const float h = static_cast<float>(texture->getPixelsHigh());
    // The texture's rectangle is measured from its top-left corner.
    const Rect textureRect =
        rect.size.width == 0 || rect.size.height == 0
            ? Rect(0, 0, w, h)
            : Rect(rect.origin.x, h - rect.origin.y - rect.size.height, rect.size.width, rect.size.height);
    sprite->setTexture(texture);
    sprite->setTextureRect(textureRect);
}
