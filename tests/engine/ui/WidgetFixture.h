#pragma once
// A fresh director with a running scene per test, a finger that the test moves frame by frame,
// and a leak check at the end.

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine::widgets_testing {

class WidgetFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        Director::destroyInstance();
        m_liveAtStart = Ref::liveObjectCount();
        director = Director::getInstance();
        director->setWinSize(Size(1024, 768));
        scene = Scene::create();
        director->runWithScene(scene);
        director->step(0);
    }
    void TearDown() override {
        Director::destroyInstance();
        EXPECT_EQ(Ref::liveObjectCount(), m_liveAtStart) << "objects leaked by the test";
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) director->step(kFrame);
    }
    EventDispatcher* input() { return director->getEventDispatcher(); }
    // Presses at `from`, moves in `steps` equal moves (one frame each) to `to`, holds still for
    // `holdFrames` frames, and lifts.
    void drag(const Vec2& from, const Vec2& to, int steps = 10, int holdFrames = 10) {
        input()->dispatchTouchBegan(1, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            input()->dispatchTouchMoved(1, from + (to - from) * (float(i) / steps));
            frames(1);
        }
        frames(holdFrames);
        input()->dispatchTouchEnded(1, to);
        frames(1);
    }
    void tap(const Vec2& at) {
        input()->dispatchTouchBegan(1, at);
        frames(1);
        input()->dispatchTouchEnded(1, at);
        frames(1);
    }

    Director* director = nullptr;
    Scene* scene = nullptr;

private:
    long m_liveAtStart = 0;
};

// A child view as the app's row views are: claims touches that begin inside it without
// swallowing, counts any move as a drag, and reports a tap that ends inside without a move.
class TapProbe : public Node {
public:
    static TapProbe* create(const Size& size) {
        auto* probe = new TapProbe();
        probe->init();
        probe->setContentSize(size);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [probe](Touch* t) {
            probe->m_moved = false;
            return probe->inside(t);
        };
        listener->onTouchMoved = [probe](Touch*) { probe->m_moved = true; };
        listener->onTouchEnded = [probe](Touch* t) {
            if (probe->m_moved)
                ++probe->drags;
            else if (probe->inside(t))
                ++probe->taps;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              probe);
        probe->autorelease();
        return probe;
    }
    int taps = 0;
    int drags = 0;

private:
    bool inside(Touch* t) const {
        return Rect(Vec2(), getContentSize()).containsPoint(convertToNodeSpace(t->getLocation()));
    }
    bool m_moved = false;
};

}  // namespace engine::widgets_testing
