/*
 * Shows the alert dialog in a headless 1600 x 1200 window and checks its layout, its touches and
 * its closing. The fixture puts a window-sized button behind the dialog and records what the
 * delegate is told, so each tap can be traced to the dialog, to what lies beneath it, or to
 * neither. A tap on a dialog button reaches the delegate first, and then the dialog leaves the
 * scene. A test that looks at a dialog after it has closed must retain it beforehand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/common/ObjString.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/common/UIViewText.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

// The order of the titles sets the button numbers: the first has tag 0, the second tag 1, and the
// delegate is given the same number.
Array* titles(std::initializer_list<const char*> list) {
    Array* a = Array::create();
    for (const char* t : list) a->addObject(ObjString::create(t));
    return a;
}

// Keeps the dialogs as plain pointers without retaining them. Comparing them later is fine, but
// calling a method on one needs the test to hold the dialog.
class RecordingAlertDelegate : public UIViewAlertDelegate {
public:
    void viewAlertClick(UIViewAlert* alert, int button) override {
        clicks.push_back({alert, button});
        // Has to be read during the call, because the dialog has already lost its parent when the
        // tap returns to the test.
        inSceneWhenTold = alert->getParent() != nullptr;
    }
    std::vector<std::pair<UIViewAlert*, int>> clicks;
    bool inSceneWhenTold = false;
};

// A window 1600 x 1200 gives a box 800 wide; two-character titles at this size make buttons 200 wide.
class UIViewAlertTest : public HeadlessTest {
protected:
    Size windowSize() const override { return Size(1600, 1200); }
    void SetUp() override {
        HeadlessTest::SetUp();
        scene = Scene::create();
        // Something under the dialog that would notice a tap.
        behind = ControlButton::create("behind", "fonts/hkww.ttf", 40);
        // Centred on (800, 600), this size fills the window, so there is no point where a tap that
        // got through would go uncounted.
        behind->setPreferredSize(Size(1600, 1200));
        behind->setPosition(Vec2(800, 600));
        behind->addTouchUpInsideHandler([this](Ref*) { ++behindTaps; });
        scene->addChild(behind);
        headless().run(scene);
    }
    // Shows a dialog with two buttons over the running scene and runs a frame. The tag 1000 lets a
    // test see that the delegate can still read the dialog it is handed.
    UIViewAlert* showAlert(const std::string& message = "亲，确定要关闭游戏吗？") {
        UIViewAlert* alert = UIViewAlert::create("退出游戏", message, titles({"确定", "取消"}));
        alert->setTag(1000);
        alert->setDelegate(&delegate);
        alert->show();
        headless().step();
        return alert;
    }
    // A bounding box is given in the parent's coordinates while a tap takes a point in the window,
    // so the centre is converted through the parent.
    static Vec2 centreOf(Node* node) {
        const Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    }

    Scene* scene = nullptr;
    ControlButton* behind = nullptr;
    int behindTaps = 0;
    RecordingAlertDelegate delegate;
};

TEST_F(UIViewAlertTest, ButtonsShareTheBoxWidthEvenly) {
    UIViewAlert* alert = showAlert();
    const Rect box = alert->getBox()->getBoundingBox();
    // The box is half the window each way and centred: (1600 - 800) / 2 = 400 and (1200 - 600) / 2
    // = 300.
    EXPECT_EQ(box.origin, Vec2(400, 300));
    EXPECT_EQ(box.size, Size(800, 600));

    auto* ok = dynamic_cast<ControlButton*>(alert->getChildByTag(0));
    auto* cancel = dynamic_cast<ControlButton*>(alert->getChildByTag(1));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->getBoundingBox().size.width, 200);
    EXPECT_EQ(cancel->getBoundingBox().size.width, 200);
    // Two buttons of 200 leave 400 of the box's 800, shared by three gaps of 133 after cutting the
    // fraction. The first starts at 133, the second at 133 + 200 + 133 = 466.
    EXPECT_EQ(ok->getPositionX(), 400 + 133);
    EXPECT_EQ(cancel->getPositionX(), 400 + 466);
    // The unit u is 1600 / 2048, so u * 20 = 15.625 is cut to 15.
    const float buttonY = 300 + 15;  // box y + int(u * 20), u = 0.78125
    EXPECT_EQ(ok->getPositionY(), buttonY);
    EXPECT_EQ(cancel->getPositionY(), buttonY);

    // Title in a band int(u * 176) = 137 high at the top of the box.
    Label* title = alert->getTitleLabel();
    EXPECT_EQ(title->getPosition(), Vec2(400, 300 + 600 - 137));
    EXPECT_EQ(title->getDimensions(), Size(800, 137));
    EXPECT_EQ(title->getString(), "退出游戏");

    // Message between the buttons and the title, 80 narrower than the box.
    const float messageY = buttonY + ok->getBoundingBox().size.height;
    const Rect frame = alert->getMessageView()->getFrame();
    EXPECT_EQ(frame.origin, Vec2(440, messageY));
    // 763 is the title's lower edge, 900 - 137, so the message takes all the height between it and
    // the buttons. Its width is 800 less 40 on each side.
    EXPECT_EQ(frame.size, Size(720, static_cast<int>(763 - messageY)));
    // 92 is the standard font size at a width of 1600: 93.75 cut down to an even number. Four
    // fifths of it is 73.6, cut to 73.
    EXPECT_EQ(alert->getMessageView()->getFontSize(), static_cast<int>(92 * 0.8));
}

TEST_F(UIViewAlertTest, DimmingLayerCoversTheBoxButNotTheButtons) {
    UIViewAlert* alert = showAlert();
    const auto& children = alert->getChildren();
    // Guards the indexing below, which would run past the end of a shorter list.
    ASSERT_GE(children.size(), 5u);
    EXPECT_EQ(children[0], static_cast<Node*>(alert->getBox()));
    EXPECT_EQ(children[1]->getContentSize(), Size(1600, 1200));
    // Later children are drawn over earlier ones, so an index above 1 puts a node on top of the
    // dimming layer.
    auto indexOf = [&](Node* n) { return std::find(children.begin(), children.end(), n) - children.begin(); };
    EXPECT_GT(indexOf(alert->getChildByTag(0)), 1);
    EXPECT_GT(indexOf(alert->getTitleLabel()), 1);
}

TEST_F(UIViewAlertTest, ButtonReportsOnceThenTheDialogCloses) {
    UIViewAlert* alert = showAlert();
    // Closing takes the dialog out of the scene, which may have been its last holder; the checks
    // after the tap still read it.
    alert->retain();
    const Vec2 cancel = centreOf(alert->getChildByTag(1));

    headless().tap(cancel);
    ASSERT_EQ(delegate.clicks.size(), 1u);
    EXPECT_EQ(delegate.clicks[0].first, alert);
    EXPECT_EQ(delegate.clicks[0].second, 1);
    EXPECT_EQ(delegate.clicks[0].first->getTag(), 1000);
    // The delegate is told before the dialog is removed, so a handler can still rely on it being
    // in the scene.
    EXPECT_TRUE(delegate.inSceneWhenTold);
    EXPECT_EQ(alert->getParent(), nullptr);
    EXPECT_TRUE(alert->isClosed());

    // The same place again now reaches what was under the dialog, not the dialog.
    headless().tap(cancel);
    EXPECT_EQ(delegate.clicks.size(), 1u);
    EXPECT_EQ(behindTaps, 1);
    alert->release();
}

TEST_F(UIViewAlertTest, TapsElsewhereDoNothingWhileTheDialogShows) {
    UIViewAlert* alert = showAlert();
    // Two points lie near the window's corners, one in the middle of the box on the message, and
    // one in the box's lower left corner, left of the first button, which starts at 533.
    for (const Vec2& p : {Vec2(50, 50), Vec2(800, 600), Vec2(1590, 1190), Vec2(420, 310)}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        headless().tap(p);
    }
    // A drag must be held back like a tap: it starts outside the box and ends inside it.
    headless().drag({Vec2(100, 100), Vec2(300, 300), Vec2(500, 500)});
    EXPECT_TRUE(delegate.clicks.empty());
    EXPECT_EQ(behindTaps, 0);
    EXPECT_EQ(alert->getParent(), scene);
}

TEST_F(UIViewAlertTest, StackedDialogsCloseOneAtATime) {
    UIViewAlert* first = showAlert();
    UIViewAlert* second = showAlert();
    second->retain();  // a closed dialog is released by the engine once nothing holds it
    // Both dialogs have the same layout, so this point lies on the second button of each. Only the
    // upper one may hear it, which the single click and the first dialog's parent confirm.
    headless().tap(centreOf(second->getChildByTag(1)));
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(first->getParent(), scene);
    ASSERT_EQ(delegate.clicks.size(), 1u);
    EXPECT_EQ(delegate.clicks[0].first, second);
    second->release();
}

TEST_F(UIViewAlertTest, LongMessageScrollsAndStartsAtItsFirstLine) {
    std::string message;
    // 60 times 11 characters without a line feed, so the height comes from wrapping alone.
    for (int i = 0; i < 60; ++i) message += "亲有新版本啦赶快更新吧";
    UIViewAlert* alert = showAlert(message);
    UIViewText* text = alert->getMessageView();
    ScrollView* scroll = text->getScrollView();
    ASSERT_NE(scroll, nullptr);
    const float viewHeight = scroll->getViewSize().height;
    const float contentHeight = scroll->getContainer()->getContentSize().height;
    EXPECT_GT(contentHeight, viewHeight);
    // Offset 0 shows the bottom of the content, so the start of the text needs a negative offset:
    // a view of 300 over a content of 1000 would stand at -700.
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, viewHeight - contentHeight));
    // The label's top edge is at the top of the visible window.
    Label* label = text->getLabel();
    const Vec2 labelTop = label->getParent()->convertToWorldSpace(
        Vec2(label->getPositionX(), label->getPositionY() + label->getContentSize().height));
    EXPECT_FLOAT_EQ(labelTop.y, scroll->convertToWorldSpace(Vec2(0, viewHeight)).y);
    // The first line is the start of the message.
    EXPECT_EQ(label->getString().substr(0, 9), "亲有新");
}

// The box grows to hold a note whole (up to nine tenths of the window), its text box above the
// buttons and below the title; a short message keeps the box at half the window.
TEST_F(UIViewAlertTest, BoxGrowsToShowTheNoteWholeAboveTheButtons) {
    struct Case {
        const char* name;
        std::string message;
        bool whole;  // the note fits without scrolling
    };
    std::string note = "亲，有新版本啦，赶快更新吧:";
    for (int i = 1; i <= 6; ++i) note += "\n第" + std::to_string(i) + "条修正";
    std::string endless;
    for (int i = 0; i < 60; ++i) endless += "亲有新版本啦赶快更新吧";
    const Case cases[] = {
        {"one line", "亲，确定要关闭游戏吗？", true},
        {"a note of seven lines", note, true},
        {"a note longer than the window", endless, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIViewAlert* alert = showAlert(c.message);
        const Rect box = alert->getFrame();
        // The limits are half of the window's 1200 and nine tenths of it, 1080.
        EXPECT_GE(box.size.height, 600);
        EXPECT_LE(box.size.height, 1080);
        EXPECT_GE(box.origin.y, 0);
        UIViewText* text = alert->getMessageView();
        ScrollView* scroll = text->getScrollView();
        const float content = scroll->getContainer()->getContentSize().height;
        const float view = scroll->getViewSize().height;
        // A note that fits is judged by its label, the text's own height, because the container
        // can be as tall as the view even for one line. For the endless note the container has to
        // exceed the view, so that there is something to scroll.
        if (c.whole)
            EXPECT_LE(text->getLabel()->getContentSize().height, view);
        else
            EXPECT_GT(content, view);
        // The text box lies between the buttons' top and the title's bottom.
        const float viewBottom = scroll->convertToWorldSpace(Vec2()).y;
        for (int i = 0; i < 2; ++i) {
            const Rect button = alert->getChildByTag(i)->getBoundingBox();
            EXPECT_LE(button.getMaxY(), viewBottom + 0.01f);
        }
        EXPECT_LE(viewBottom + view, alert->getTitleLabel()->getPositionY() + 0.01f);
        // Without this the dialogs would pile up in the scene from one case to the next.
        alert->close();
    }
}

TEST_F(UIViewAlertTest, DialogWithoutButtonsStaysOpen) {
    // With an empty list there is no button to report or to close the dialog, so a tap in its
    // middle leaves it in the scene.
    UIViewAlert* alert = UIViewAlert::create("t", "m", std::vector<std::string>{});
    alert->show();
    headless().tap(Vec2(800, 600));
    EXPECT_EQ(alert->getParent(), scene);
}

}  // namespace
