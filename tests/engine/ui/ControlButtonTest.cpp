// The push button: touch-up-inside fires once, only for a touch that began and ended inside; it
// highlights while pressed; it swallows what it claims.
#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "tests/engine/render/TestPictures.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

// Gives each test a running scene with one button, blue at rest and red when highlighted, plus
// counters that its handlers fill. Tests send touches through headless() in world coordinates and
// then compare the counters, the button's state or single pixels. Some of them change the button
// or its parent, which is harmless to the others because the test framework builds a new fixture
// for each test.
class ControlButtonTest : public lianzi::test::HeadlessTest {
protected:
    // The base SetUp() comes first because everything after it works through headless(). The
    // closing step draws a frame, so a test can read pixels before it sends any touch.
    void SetUp() override {
        HeadlessTest::SetUp();
        scene = Scene::create();
        headless().run(scene);
        // One flat colour, so any pixel away from the title tells which of the two pictures is
        // showing, however the nine parts are stretched.
        normal = lianzi::test::writePicture(headless().tempDir(), "btn.png", 40, 40,
                                            [](int, int) { return Color4B(0, 0, 200, 255); });
        pressed = lianzi::test::writePicture(headless().tempDir(), "btn_d.png", 40, 40,
                                             [](int, int) { return Color4B(200, 0, 0, 255); });
        Label* title = Label::createWithSystemFont("ok", "", 24);
        button = ControlButton::create(title,
                                       Scale9Sprite::create(normal, Rect(0, 0, 40, 40), Rect(8, 8, 24, 24)));
        button->setBackgroundSpriteForState(
            Scale9Sprite::create(pressed, Rect(0, 0, 40, 40), Rect(8, 8, 24, 24)), ControlState::HIGHLIGHTED);
        button->setPreferredSize(Size(200, 100));
        // Keeps the button's box fixed while pressed, so that positions and pixel checks hold in
        // both states; the zoom test switches it on again.
        button->setZoomOnTouchDown(false);
        button->setAnchorPoint(Vec2(0, 0));
        button->setPosition(100, 100);  // covers (100..300, 100..200)
        button->setTag(7);
        // The sender arrives as a plain Ref. The cast to Node is valid because the button is the
        // only sender here, and the tag proves which object was passed.
        button->addTouchUpInsideHandler([this](Ref* sender) {
            ++fired;
            lastTag = static_cast<Node*>(sender)->getTag();
        });
        scene->addChild(button);
        headless().step();
    }
    Scene* scene = nullptr;
    ControlButton* button = nullptr;
    std::string normal, pressed;
    // A layer under the button whose listener claims every touch that reaches it, counted in
    // `behind`.
    void listenBehindTheButton() {
        Layer* under = Layer::create();
        // At z -1 the layer lies under the button, so its listener is asked after the button's and
        // `behind` grows only when the button lets a touch pass.
        scene->addChild(under, -1);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*) {
            ++behind;
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              under);
    }
    int fired = 0;
    // Starts at a value that differs from the button's tag 7, so a handler that never ran cannot
    // look like a correct sender.
    int lastTag = -1;
    int behind = 0;
};

TEST_F(ControlButtonTest, PreferredSizeIsTheButtonSizeWithTheTitleCentred) {
    EXPECT_EQ(button->getContentSize(), Size(200, 100));
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(200, 100));
    // The label's position is in the button's own space: half of 200 by 100, regardless of where
    // the button stands in the scene.
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Vec2(100, 50));
    // World (110, 110) is 10 units in from the lower left corner, clear of the centred title.
    EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(110, 110), Color4B(0, 0, 200, 255), 0));
}

TEST_F(ControlButtonTest, TapInsideFiresOnceWithTheButtonAsSender) {
    headless().tap(Vec2(150, 150));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(lastTag, 7);
    // Another second of time without touches would show a second firing that came late.
    headless().step(1.0f);
    EXPECT_EQ(fired, 1);
}

TEST_F(ControlButtonTest, ReleaseDecidesAndHighlightFollowsTheFinger) {
    struct Case {
        const char* name;
        // The first point is where the finger goes down and the last where it lifts. The box spans
        // 100 to 300 across and 100 to 200 up, so x = 400 is outside, while the corners (100, 100)
        // and (300, 200) both count as inside.
        std::vector<Vec2> path;
        int fires;
    } cases[] = {
        {"released outside", {{150, 150}, {200, 150}, {400, 150}}, 0},
        {"out and back in", {{150, 150}, {400, 150}, {250, 150}}, 1},
        {"began outside, ended inside", {{50, 50}, {150, 150}}, 0},
        {"edge of the box counts", {{100, 100}, {300, 200}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is shared by all rows and has to start from zero in each.
        fired = 0;
        headless().drag(c.path);
        EXPECT_EQ(fired, c.fires);
        EXPECT_FALSE(button->isHighlighted());
    }
    // While pressed inside: highlighted, the pressed picture shows; outside: not.
    fired = 0;
    // Sent as separate events with a step after each, since a complete drag would give no chance
    // to look at the button while it is held.
    headless().touchDown(Vec2(150, 150));
    headless().step();
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(110, 110), Color4B(200, 0, 0, 255), 0));
    headless().touchMove(Vec2(500, 500));
    headless().step();
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(110, 110), Color4B(0, 0, 200, 255), 0));
    // The finger lifts outside, so the press that began inside must end without firing.
    headless().touchUp(Vec2(500, 500));
    headless().step();
    EXPECT_EQ(fired, 0);
}

TEST_F(ControlButtonTest, SwallowsTheTouchesItClaimsAndLetsOthersThrough) {
    listenBehindTheButton();
    headless().tap(Vec2(150, 150));
    EXPECT_EQ(behind, 0);
    EXPECT_EQ(fired, 1);
    // Far outside the button: this touch must reach the layer, which also proves that its listener
    // was working when the first tap left `behind` at 0.
    headless().tap(Vec2(600, 600));
    EXPECT_EQ(behind, 1);
    EXPECT_EQ(fired, 1);
}

TEST_F(ControlButtonTest, DisabledOrHiddenButtonsDoNotFire) {
    button->setEnabled(false);
    headless().tap(Vec2(150, 150));
    EXPECT_EQ(fired, 0);
    button->setEnabled(true);
    button->setVisible(false);
    headless().tap(Vec2(150, 150));
    EXPECT_EQ(fired, 0);
    // The last tap shows that disabling and hiding are fully undone; a total of 1 also means that
    // neither blocked tap was stored and delivered later.
    button->setVisible(true);
    headless().tap(Vec2(150, 150));
    EXPECT_EQ(fired, 1);
}

TEST_F(ControlButtonTest, AButtonUnderAHiddenAncestorTakesNoTouchAndLetsItThrough) {
    listenBehindTheButton();
    // The button two levels down in a panel; the panel is hidden, then its inner layer, then neither.
    Node* panel = Node::create();
    Node* inner = Node::create();
    scene->addChild(panel);
    panel->addChild(inner);
    // Removal drops the scene's reference, so this one keeps the button alive until `inner` holds
    // it. Only then may it be released.
    button->retain();
    button->removeFromParentAndCleanup(false);
    inner->addChild(button);
    button->release();
    struct Case {
        bool panelShown, innerShown;
        // Running totals over the rows, not counts per row: each hidden case sends one more touch
        // to the layer, and the visible case fires the button and leaves `behind` at 2.
        int fired, behind;
    } cases[] = {{false, true, 0, 1}, {true, false, 0, 2}, {true, true, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.panelShown << c.innerShown);
        panel->setVisible(c.panelShown);
        inner->setVisible(c.innerShown);
        headless().tap(Vec2(150, 150));
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(behind, c.behind);
    }
}

TEST_F(ControlButtonTest, TitleColourAndTitleFollowTheState) {
    button->setTitleColorForState(Color3B(255, 255, 255), ControlState::NORMAL);
    button->setTitleColorForState(Color3B(39, 203, 148), ControlState::HIGHLIGHTED);
    button->setTitleForState("go", ControlState::HIGHLIGHTED);
    // Setting the title for the highlighted state must not touch the one shown now, which is still
    // the label's text from creation.
    EXPECT_EQ(button->getTitleLabel()->getString(), "ok");
    headless().touchDown(Vec2(150, 150));
    headless().step();
    EXPECT_EQ(button->getTitleLabel()->getString(), "go");
    EXPECT_EQ(button->getTitleLabel()->getColor(), Color3B(39, 203, 148));
    headless().touchUp(Vec2(150, 150));
    headless().step();
    // Both text and colour have to return on release, not only the background picture.
    EXPECT_EQ(button->getTitleLabel()->getString(), "ok");
    EXPECT_EQ(button->getTitleLabel()->getColor(), Color3B(255, 255, 255));
}

TEST_F(ControlButtonTest, RemovedAndAddedAgainStillWorks) {
    // The reference bridges the time without a parent. Unlike the move between panels, this
    // removal uses the plain removeFromParent(), and the button must still take touches and keep
    // its handler after it is added back.
    button->retain();
    button->removeFromParent();
    headless().tap(Vec2(150, 150));
    EXPECT_EQ(fired, 0);
    scene->addChild(button);
    button->release();
    headless().tap(Vec2(150, 150));
    EXPECT_EQ(fired, 1);
}

TEST_F(ControlButtonTest, ZoomsWhilePressedUnlessTurnedOff) {
    button->setZoomOnTouchDown(true);
    headless().touchDown(Vec2(150, 150));
    // A step of 0.2 s is enough for the zoom to reach its end value of 1.1; the same time after
    // the release brings it back to 1.
    headless().step(0.2f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    headless().touchUp(Vec2(150, 150));
    headless().step(0.2f);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

}  // namespace
