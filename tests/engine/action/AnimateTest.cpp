// Frame animation on a sprite, stepped by the test's clock.
#include <gtest/gtest.h>

#include "engine/action/Animate.h"
#include "engine/action/Animation.h"
#include "engine/action/RepeatForever.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/TestPictures.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

// Gives each test a running scene, three grey frame pictures and a red original. The frames are 8,
// 9 and 10 wide and the original is 20 by 20, so the content size reveals the picture shown as
// well as the texture does.
class AnimateTest : public lianzi::test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        scene = Scene::create();
        headless().run(scene);
        for (int i = 0; i < 3; ++i) {
            // Gives the greys 80, 160 and 240, which all fit in a byte.
            const uint8_t v = uint8_t(80 * (i + 1));
            frames.push_back(lianzi::test::writePicture(headless().tempDir(),
                                                        "frame" + std::to_string(i) + ".png", 8 + i, 8,
                                                        [v](int, int) { return Color4B(v, v, v, 255); }));
        }
        original = lianzi::test::writePicture(headless().tempDir(), "original.png", 20, 20,
                                              [](int, int) { return Color4B(255, 0, 0, 255); });
    }
    // Builds a new animation of the three frames on each call; one run lasts three times the
    // delay.
    Animation* animation(float delay, bool restore) {
        Animation* a = Animation::create();
        for (const std::string& f : frames) a->addSpriteFrameWithFile(f);
        a->setDelayPerUnit(delay);
        a->setRestoreOriginalFrame(restore);
        return a;
    }
    // The cache hands back the same texture for the same path, so tests can compare pointers to
    // see which frame is shown.
    Texture2D* textureOf(int i) { return TextureCache::getInstance()->addImage(frames[i]); }

    Scene* scene = nullptr;
    std::vector<std::string> frames;
    std::string original;
};

TEST_F(AnimateTest, ShowsEachFrameForItsDelayAndRestoresTheOriginal) {
    Sprite* sprite = Sprite::create(original);
    scene->addChild(sprite);
    Animate* animate = Animate::create(animation(1.0f / 3, true));
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.0f);
    sprite->runAction(animate);
    // Starting 0.1 s in keeps the samples away from the frame edges: 0.1, 0.43 and 0.77 s fall
    // inside frames that change at 0.33 and 0.67 s. The last step goes past the end at 1 s.
    headless().step(0.1f);
    EXPECT_EQ(sprite->getTexture(), textureOf(0));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
    headless().step(1.0f / 3);
    EXPECT_EQ(sprite->getTexture(), textureOf(1));
    EXPECT_EQ(sprite->getContentSize(), Size(9, 8));
    headless().step(1.0f / 3);
    EXPECT_EQ(sprite->getTexture(), textureOf(2));
    headless().step(0.5f);
    EXPECT_EQ(sprite->getTexture(), TextureCache::getInstance()->addImage(original));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
}

TEST_F(AnimateTest, WithoutRestoreTheLastFrameStays) {
    Sprite* sprite = Sprite::create(original);
    scene->addChild(sprite);
    sprite->runAction(Animate::create(animation(0.1f, false)));
    // One step covers far more than the 0.3 s run, so the action must still settle on its last
    // frame.
    headless().step(1.0f);
    EXPECT_EQ(sprite->getTexture(), textureOf(2));
}

TEST_F(AnimateTest, RepeatsForeverAndStopsCleanly) {
    Sprite* sprite = Sprite::create(original);
    scene->addChild(sprite);
    sprite->runAction(RepeatForever::create(Animate::create(animation(0.25f, true))));
    headless().step(0.75f + 0.1f);  // into the second run
    EXPECT_EQ(sprite->getTexture(), textureOf(0));
    // Now 1.1 s in total, which is 0.35 s into the second run and so inside the second frame.
    headless().step(0.25f);
    EXPECT_EQ(sprite->getTexture(), textureOf(1));
    sprite->stopAllActions();
    // The original picture returns when the action is stopped midway too, not just when it ends.
    EXPECT_EQ(sprite->getTexture(), TextureCache::getInstance()->addImage(original));
}

TEST_F(AnimateTest, MissingFramesAreSkippedAndNonSpritesAreLeftAlone) {
    Animation* a = Animation::create();
    a->addSpriteFrameWithFile("no/such/frame.png");
    a->addSpriteFrameWithFile(frames[1]);
    a->setDelayPerUnit(0.1f);
    // The unreadable file adds no frame, so the list holds one entry and no gap.
    EXPECT_EQ(a->getFrames().size(), 1u);
    EXPECT_TRUE(headless().logContains("no/such/frame.png"));
    Node* plain = Node::create();
    scene->addChild(plain);
    // Nothing is asserted about the plain node: the test passes if stepping an animation on
    // something that is not a sprite does no harm.
    plain->runAction(Animate::create(a));
    headless().step(0.5f);
    Sprite* sprite = Sprite::create();
    scene->addChild(sprite);
    // With zero frames there is neither a length to divide by nor a first frame to show, and the
    // sprite must stay without a texture.
    sprite->runAction(Animate::create(Animation::create()));  // no frames, no duration
    headless().step();
    EXPECT_FALSE(sprite->hasTexture());
}

}  // namespace
