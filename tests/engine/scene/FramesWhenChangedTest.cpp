#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/action/DelayTime.h"
#include "engine/action/MoveBy.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/sched/Scheduler.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/RecordingRenderer.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60;

// A still scene (a coloured layer) under a director that draws only when something moved.
class FramesWhenChangedTest : public testing::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        auto owned = std::make_unique<testing::RecordingRenderer>(Size(800, 600));
        renderer = owned.get();
        director->setRenderer(std::move(owned));
        director->setDrawOnlyWhenChanged(true);
        scene = runScene();
        layer = LayerColor::create(Color4B(200, 10, 10, 255), 100, 100);
        scene->addChild(layer);
        steps(3, kFrame);  // the change is drawn, then the screen stands still
    }
    // Frames drawn over `n` steps.
    int framesOver(int n) {
        const int before = renderer->frames;
        steps(n, kFrame);
        return renderer->frames - before;
    }

    testing::RecordingRenderer* renderer = nullptr;
    Scene* scene = nullptr;
    LayerColor* layer = nullptr;
};

TEST_F(FramesWhenChangedTest, AStillScreenIsDrawnOnceASecondAndEveryChangeInTheNextFrame) {
    EXPECT_EQ(framesOver(50), 0);
    EXPECT_EQ(framesOver(120), 2);  // one a second
    EXPECT_EQ(director->getDrawnFrames(), unsigned(renderer->frames));

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a move", [&] { layer->setPosition(Vec2(5, 5)); }},
        {"a colour", [&] { layer->setColor(Color3B(0, 200, 0)); }},
        {"hidden", [&] { layer->setVisible(false); }},
        {"shown", [&] { layer->setVisible(true); }},
        {"an opacity", [&] { layer->setOpacity(100); }},
        {"a size", [&] { layer->setContentSize(Size(50, 50)); }},
        {"a child", [&] { layer->addChild(Node::create()); }},
        {"no child", [&] { layer->removeAllChildren(); }},
        {"a touch", [&] { director->getEventDispatcher()->dispatchTouchBegan(0, Vec2(1, 1)); }},
        {"its end", [&] { director->getEventDispatcher()->dispatchTouchEnded(0, Vec2(1, 1)); }},
        {"a key", [&] { director->getEventDispatcher()->dispatchKeyPressed(KeyCode::Back); }},
        {"a worker's result", [&] { director->getScheduler()->performFunctionInMainThread([] {}); }},
        {"a new window size", [&] { director->setFrameSize(Size(1000, 700)); }},
        {"asked for", [&] { director->requestFrame(); }},
        {"another scene", [&] { director->replaceScene(Scene::create()); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(framesOver(1), 1);
        EXPECT_EQ(framesOver(30), 0);
    }
}

TEST_F(FramesWhenChangedTest, SettingWhatIsAlreadyThereDrawsNothing) {
    layer->setPosition(layer->getPosition());
    layer->setColor(layer->getColor());
    layer->setOpacity(layer->getOpacity());
    layer->setVisible(true);
    layer->setContentSize(layer->getContentSize());
    layer->setScale(1);
    layer->setRotation(0);
    EXPECT_EQ(framesOver(30), 0);
}

TEST_F(FramesWhenChangedTest, AMovingActionDrawsEveryFrameAndAWaitNone) {
    layer->runAction(DelayTime::create(0.5f));
    EXPECT_EQ(framesOver(20), 0);
    layer->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    EXPECT_EQ(framesOver(30), 30);
    steps(10, kFrame);
    EXPECT_EQ(framesOver(30), 0);  // arrived
}

TEST_F(FramesWhenChangedTest, ALabelsNewTextIsDrawn) {
    Label* label = Label::createWithTTF("a", "", 20);
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    steps(2, kFrame);
    label->setString("a");
    EXPECT_EQ(framesOver(10), 0);
    label->setString("b");
    EXPECT_EQ(framesOver(1), 1);
}

// Off, as the tests and the offscreen tools have it: every step draws.
TEST_F(FramesWhenChangedTest, OffEveryStepDraws) {
    director->setDrawOnlyWhenChanged(false);
    EXPECT_EQ(framesOver(30), 30);
}

}  // namespace
}  // namespace engine
