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

// A node that paints the whole window while `covers` (a full-window panel).
class Cover : public Node {
public:
    static Cover* create() { return createAndInit<Cover>(); }
    bool coversWindow() const override { return covers; }
    bool covers = true;

protected:
    Cover() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
};

// What is drawn under a cover is not drawn at all: its moves draw no frame, while what the scene
// still draws (the cover, what lies over it, everything once the cover is hidden) does.
TEST_F(FramesWhenChangedTest, MovesUnderAWindowCoverDrawNoFrame) {
    const struct {
        const char* where;
        std::function<Node*(Cover*)> place;  // puts the moving node; returns it
        int frames;                          // drawn over 30 steps of its moves
    } cases[] = {
        {"deep in a screen added before the cover",
         [&](Cover*) {
             Node* inner = Node::create();
             layer->addChild(inner);
             return inner;
         },
         0},
        {"a screen after the cover but at a lower z",
         [&](Cover*) {
             Node* below = Node::create();
             scene->addChild(below, -1);
             return below;
         },
         0},
        {"in the cover",
         [&](Cover* cover) {
             Node* inside = Node::create();
             cover->addChild(inside);
             return inside;
         },
         30},
        {"over the cover",
         [&](Cover*) {
             Node* over = Node::create();
             scene->addChild(over, 1);
             return over;
         },
         30},
        {"under a cover that is hidden",
         [&](Cover* cover) {
             cover->setVisible(false);
             return static_cast<Node*>(layer);
         },
         30},
        {"under a node that does not cover the window",
         [&](Cover* cover) {
             cover->covers = false;
             return static_cast<Node*>(layer);
         },
         30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Cover* cover = Cover::create();
        scene->addChild(cover);
        Node* moving = c.place(cover);
        moving->runAction(MoveBy::create(10, Vec2(300, 0)));
        steps(2, kFrame);  // what the set-up changed
        EXPECT_EQ(framesOver(30), c.frames);
        moving->stopAllActions();
        if (moving != layer) moving->removeFromParent();
        cover->removeFromParent();
        steps(2, kFrame);
    }
}

TEST_F(FramesWhenChangedTest, TakingTheCoverAwayDrawsAtOnceAndWhatMovesUnderItAgain) {
    RefPtr<Cover> cover(Cover::create());
    scene->addChild(cover.get());
    layer->runAction(MoveBy::create(10, Vec2(300, 0)));
    steps(2, kFrame);
    EXPECT_LE(framesOver(120), 2);  // the still screen's frame a second
    cover->removeFromParent();
    EXPECT_EQ(framesOver(1), 1);
    EXPECT_EQ(framesOver(30), 30);
    // Shown again, then hidden by its own change: the first draws no more, the second at once.
    scene->addChild(cover.get());
    steps(2, kFrame);
    EXPECT_EQ(framesOver(30), 0);
    cover->setVisible(false);
    EXPECT_EQ(framesOver(30), 30);
}

// Off, as the tests and the offscreen tools have it: every step draws.
TEST_F(FramesWhenChangedTest, OffEveryStepDraws) {
    director->setDrawOnlyWhenChanged(false);
    EXPECT_EQ(framesOver(30), 30);
}

}  // namespace
}  // namespace engine
