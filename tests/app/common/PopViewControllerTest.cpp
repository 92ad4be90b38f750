/*
 * Checks that a shown panel is modal: it joins the running scene, keeps taps from the button
 * behind it and lets its own controls have theirs. The fixture puts that button in a running scene
 * and counts its taps, so a tap at (200, 200) tells whether touches get through. Delegate events
 * are recorded in order, and a frame is run between showing or closing a panel and the next tap.
 */
#include <gtest/gtest.h>

#include "Classes/common/PopViewController.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

class RecordingPopDelegate : public PopViewControllerDelegate {
public:
    void popViewControllerDidShow(PopViewController* p) override { events.push_back({"show", p}); }
    void popViewControllerDidClose(PopViewController* p) override { events.push_back({"close", p}); }
    // One list for both kinds of event, so that their order is compared too.
    std::vector<std::pair<std::string, PopViewController*>> events;
};

class PopViewControllerTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        scene = Scene::create();
        behind = ControlButton::create("behind", "fonts/hkww.ttf", 40);
        behind->setPreferredSize(Size(200, 100));
        behind->setPosition(Vec2(200, 200));
        behind->addTouchUpInsideHandler([this](Ref*) { ++behindTaps; });
        scene->addChild(behind);
        headless().run(scene);
    }
    Scene* scene = nullptr;
    ControlButton* behind = nullptr;
    int behindTaps = 0;
};

TEST_F(PopViewControllerTest, SwallowsTouchesUntilClosedAndCanShowAgain) {
    PopViewController* panel = PopViewController::create();
    // Closing takes the panel out of the scene and so drops the scene's reference; this one keeps
    // it for the second show() and is given back by release() at the end.
    panel->retain();
    RecordingPopDelegate delegate;
    panel->setDelegatePop(&delegate);
    EXPECT_TRUE(panel->isClosed());

    panel->show();
    headless().step();
    EXPECT_EQ(panel->getParent(), scene);
    headless().tap(Vec2(200, 200));
    EXPECT_EQ(behindTaps, 0);

    panel->close();
    panel->close();  // already closed: nothing
    headless().step();
    headless().tap(Vec2(200, 200));
    // The same tap now counts, which also proves that the earlier one was aimed at the button and
    // was swallowed.
    EXPECT_EQ(behindTaps, 1);

    panel->show();  // modal again after a removal
    headless().step();
    headless().tap(Vec2(200, 200));
    EXPECT_EQ(behindTaps, 1);

    // Two close() calls left a single close event: the repeated one is not reported.
    EXPECT_EQ(delegate.events, (std::vector<std::pair<std::string, PopViewController*>>{
                                   {"show", panel}, {"close", panel}, {"show", panel}}));
    // Takes the panel out of the scene while the delegate, a local of this test, still exists.
    panel->close();
    panel->release();
}

TEST_F(PopViewControllerTest, ControlsOnThePanelStillGetTheirTaps) {
    PopViewController* panel = PopViewController::create();
    int panelTaps = 0;
    ControlButton* button = ControlButton::create("ok", "fonts/hkww.ttf", 40);
    button->setPreferredSize(Size(200, 100));
    // Well away from the button behind, so the two counters cannot both react to one tap.
    button->setPosition(Vec2(600, 400));
    button->addTouchUpInsideHandler([&](Ref*) { ++panelTaps; });
    panel->addChild(button);
    panel->show();
    headless().step();
    headless().tap(Vec2(600, 400));
    EXPECT_EQ(panelTaps, 1);
    EXPECT_EQ(behindTaps, 0);
}

TEST_F(PopViewControllerTest, ShowMovesThePanelOnTop) {
    PopViewController* panel = PopViewController::create();
    Node* holder = Node::create();
    scene->addChild(holder);
    holder->addChild(panel);
    panel->show();
    // Checked before any frame: show() itself takes the panel out of its old parent.
    EXPECT_EQ(panel->getParent(), scene);
    // The last child is drawn last among equals, and so lies on top.
    EXPECT_EQ(scene->getChildren().back(), panel);
    EXPECT_FALSE(panel->isClosed());
}

}  // namespace
