// Picture bytes through the icon path: a downloaded file decoded into an Image, made a texture and
// shown on a sprite for one frame, as the app center shows its icons and banners.

#include <cstddef>
#include <cstdint>

#include "Classes/common/SpriteUtil.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzSupport.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::initEngine();
    ImageData decoded;
    Image::decode(data, size, decoded);

    Scene* scene = Director::getInstance()->getRunningScene();
    Sprite* icon = Sprite::create();
    scene->addChild(icon);
    spriteUpdateTextureWithRect(icon, fuzz::writeScratchFile("icon", data, size), Rect());
    fuzz::endInput();  // draws it once
    scene->removeAllChildren();
    fuzz::endInput();
    return 0;
}
