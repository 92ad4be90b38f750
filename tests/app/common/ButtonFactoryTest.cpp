/*
 * Builds buttons with the factory functions inside a headless engine and checks their size,
 * pictures, colours and tap handling. A scaled button takes its size from the title plus the caps,
 * an unscaled one from its picture. Expected sizes come from the 220 x 150 picture and the font
 * size, with the text height asked of getHeightOfFont, so no glyph height is written down.
 */
#include <gtest/gtest.h>

#include "Classes/common/ButtonFactory.h"
#include "Classes/common/TextUtil.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

constexpr const char* kNormal = "ui/ipad/mainmenu/FM_btn_kaishi.png";  // 220 x 150
constexpr const char* kPressed = "ui/ipad/mainmenu/FM_btn_kaishi_sel.png";
constexpr const char* kFont = "fonts/hkww.ttf";
const Color3B kWhite(255, 255, 255), kGreen(39, 203, 148);

using ButtonFactoryTest = HeadlessTest;

TEST_F(ButtonFactoryTest, ScaledButtonFitsItsTitleBetweenEvenCaps) {
    ControlButton* b = createBtnScale(kNormal, kPressed, "字库", 19, 17, kFont, 60, nullptr, kWhite, kGreen);
    // The text height is measured, while the width is two characters of 60 each: 120 plus caps of
    // 2 * 18 gives 156.
    const int h = getHeightOfFont(kFont, 60);
    // Caps 19 and 17 become 18 and 16.
    EXPECT_EQ(b->getPreferredSize(), Size(120 + 36, h + 32));
    EXPECT_EQ(b->getBoundingBox().size, Size(120 + 36, h + 32));
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FALSE(b->getZoomOnTouchDown());
    Scale9Sprite* normal = b->getBackgroundSpriteForState(ControlState::NORMAL);
    Scale9Sprite* pressed = b->getBackgroundSpriteForState(ControlState::HIGHLIGHTED);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(pressed, nullptr);
    // The stretched middle is what the caps leave of the picture: x 18 to 202 and y 16 to 134, so
    // 184 x 118.
    EXPECT_EQ(normal->getCapInsets(), Rect(18, 16, 220 - 36, 150 - 32));
    EXPECT_EQ(pressed->getCapInsets(), Rect(18, 16, 220 - 36, 150 - 32));
    EXPECT_EQ(b->getTitleColorForState(ControlState::NORMAL), kWhite);
    EXPECT_EQ(b->getTitleColorForState(ControlState::HIGHLIGHTED), kGreen);
    EXPECT_EQ(b->getTitleLabel()->getString(), "字库");
}

TEST_F(ButtonFactoryTest, UnscaledButtonKeepsThePictureSize) {
    ControlButton* b = createBtnNotScale(kNormal, kPressed, " ", kFont, 60, nullptr, kWhite, kGreen);
    EXPECT_EQ(b->getBoundingBox().size, Size(220, 150));
    EXPECT_NE(b->getBackgroundSpriteForState(ControlState::HIGHLIGHTED), nullptr);
}

TEST_F(ButtonFactoryTest, TapCallsTheHandlerOnceWithTheButton) {
    std::vector<Ref*> senders;
    ControlButton* b = createBtn(
        kNormal, kPressed, "记录", 18, 18, kFont, 60,
        [&](Ref* sender, ControlEvent) { senders.push_back(sender); }, kWhite, kGreen, true);
    b->setPosition(Vec2(100, 100));
    Scene* scene = Scene::create();
    scene->addChild(b);
    headless().run(scene);
    const Rect box = b->getBoundingBox();
    headless().tap(Vec2(box.getMidX(), box.getMidY()));
    headless().tap(Vec2(box.getMaxX() + 50, box.getMidY()));                // outside
    headless().drag({Vec2(box.getMidX(), box.getMidY()), Vec2(900, 700)});  // lifted outside
    // Three gestures went in, but only the tap that both began and ended inside reaches the
    // handler; the drag began inside and was lifted outside.
    EXPECT_EQ(senders, std::vector<Ref*>{b});
}

TEST_F(ButtonFactoryTest, MissingPicturesStillMakeAButton) {
    ControlButton* b =
        createBtnScale("ui/none.png", "ui/none_sel.png", "字", 18, 18, kFont, 60, nullptr, kWhite, kGreen);
    ASSERT_NE(b, nullptr);
    // With no picture to load, the size still follows from the title: one character of 60 plus
    // caps of 2 * 18, so 96 wide.
    EXPECT_EQ(b->getPreferredSize().width, 60 + 36);
}

}  // namespace
