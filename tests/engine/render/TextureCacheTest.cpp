// The texture cache across scene changes: a screen's pictures go with the screen, unless something
// still shows them.
#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/TestPictures.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

class TextureCacheTest : public lianzi::test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        for (const char* name : {"a.png", "b.png", "c.png"})
            files.push_back(lianzi::test::writePicture(headless().tempDir(), name, 8, 8,
                                                       [](int, int) { return Color4B(10, 20, 30, 255); }));
    }
    static bool cached(const std::string& file) {
        return TextureCache::getInstance()->getTextureForKey(file);
    }
    std::vector<std::string> files;
};

TEST_F(TextureCacheTest, ReplacingTheSceneDropsOnlyPicturesNothingShowsAnyMore) {
    Scene* first = Scene::create();
    first->addChild(Sprite::create(files[0]));       // only the old scene shows it
    first->addChild(Sprite::create(files[1]));       // the new scene shows it too
    RefPtr<Sprite> kept = Sprite::create(files[2]);  // held outside every scene
    headless().run(first);
    headless().step();
    Texture2D* shared = TextureCache::getInstance()->getTextureForKey(files[1]);
    ASSERT_TRUE(cached(files[0]) && shared && cached(files[2]));

    Scene* second = Scene::create();
    second->addChild(Sprite::create(files[1]));
    Director::getInstance()->replaceScene(second);
    headless().step();

    EXPECT_FALSE(cached(files[0]));
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(files[1]), shared);
    EXPECT_TRUE(cached(files[2]));
    EXPECT_TRUE(kept->getTexture()->isValid());
    // A dropped picture is loaded again when a later screen asks for it.
    Sprite* again = Sprite::create(files[0]);
    ASSERT_TRUE(again->hasTexture());
    EXPECT_TRUE(again->getTexture()->isValid());
}

TEST_F(TextureCacheTest, RemoveIfUnusedLeavesAPictureStillShownAndOneNotCached) {
    Sprite* shown = Sprite::create(files[0]);
    RefPtr<Sprite> holder = shown;
    Texture2D* texture = shown->getTexture();
    AutoreleasePool::getInstance().clear();  // as at the end of a frame
    TextureCache::getInstance()->removeTextureIfUnused(texture);
    EXPECT_TRUE(cached(files[0]));

    holder->setTexture(nullptr);
    TextureCache::getInstance()->removeTextureIfUnused(texture);
    EXPECT_FALSE(cached(files[0]));

    // Not the cache's: untouched, still usable by its owner.
    RefPtr<Sprite> other = Sprite::create(files[1]);
    Texture2D* own = other->getTexture();
    TextureCache::getInstance()->removeTextureForKey(files[1]);
    const unsigned count = own->getReferenceCount();
    TextureCache::getInstance()->removeTextureIfUnused(own);
    EXPECT_EQ(own->getReferenceCount(), count);
    EXPECT_TRUE(own->isValid());
}

}  // namespace
