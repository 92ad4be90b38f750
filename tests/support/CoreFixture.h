#pragma once
// A fresh director per test with a logic-only window (no renderer unless a test installs the
// recording one); torn down afterwards so every test starts from zero live objects.

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine::testing {

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        m_liveAtStart = Ref::liveObjectCount();
        director = Director::getInstance();
        director->setWinSize(Size(1024, 768));
    }
    void TearDown() override {
        Director::destroyInstance();
        EXPECT_EQ(Ref::liveObjectCount(), m_liveAtStart) << "objects leaked by the test";
    }
    // A running scene (entered on the first step).
    Scene* runScene() {
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        director->step(0);
        return scene;
    }
    void steps(int n, float dt) {
        for (int i = 0; i < n; ++i) director->step(dt);
    }

    Director* director = nullptr;

private:
    long m_liveAtStart = 0;
};

}  // namespace engine::testing
