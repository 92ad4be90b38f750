/*
 * Checks when the director enters, leaves, cleans up and frees scenes, and what one step runs.
 * Logging scenes write each event into one vector owned by the fixture, and the tests compare the
 * whole vector, so order counts as much as content. Running, replacing, pushing or popping a scene
 * only files a request, and the next step() carries it out. Counters in timers and posted
 * functions show what a step runs while a scene is covered or animation is stopped.
 */
#include <string>
#include <vector>

#include "engine/action/DelayTime.h"
#include "engine/sched/Scheduler.h"
#include "tests/support/CoreFixture.h"

namespace engine {
namespace {

// A scene that writes its life into a shared log.
class LoggingScene : public Scene {
public:
    static LoggingScene* create(std::vector<std::string>* log, std::string name) {
        // The log pointer must be set before the scene is run, since every callback and the
        // destructor write through it. The new scene belongs to the release pool until the
        // director takes it.
        auto* s = new LoggingScene();
        s->init();
        s->m_log = log;
        s->m_label = std::move(name);
        s->autorelease();
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        m_log->push_back(m_label + " enter");
    }
    void onExit() override {
        Scene::onExit();
        m_log->push_back(m_label + " exit");
    }
    void cleanup() override {
        Scene::cleanup();
        m_log->push_back(m_label + " cleanup");
    }
    ~LoggingScene() override { m_log->push_back(m_label + " destroyed"); }

private:
    std::vector<std::string>* m_log = nullptr;
    std::string m_label;
};

using Log = std::vector<std::string>;

// The log outlives the scenes (they are destroyed in TearDown at the latest).
class DirectorScenes : public testing::CoreFixture {
protected:
    Log log;
};

TEST_F(DirectorScenes, ReplaceTakesEffectAtTheNextStepAndFreesTheOldScene) {
    long before = Ref::liveObjectCount();
    director->runWithScene(LoggingScene::create(&log, "a"));
    EXPECT_EQ(director->getRunningScene(), nullptr);
    director->step(0.016f);
    ASSERT_NE(director->getRunningScene(), nullptr);

    // The old scene holds a node with a pending action and a timer: nothing may keep it alive.
    Node* child = Node::create();
    director->getRunningScene()->addChild(child);
    // With steps of 0.016 seconds neither the 5 second action nor the 1 second timer can finish by
    // itself, so both are still pending when the scene is replaced.
    child->runAction(DelayTime::create(5));
    child->schedule([](float) {}, 1.0f, "t");

    director->replaceScene(LoggingScene::create(&log, "b"));
    EXPECT_EQ(log, (Log{"a enter"}));
    director->step(0.016f);
    // The old scene is freed within the same step, before the new one enters.
    EXPECT_EQ(log, (Log{"a enter", "a exit", "a cleanup", "a destroyed", "b enter"}));
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);  // scene b alone
    EXPECT_EQ(director->getSceneCount(), 1u);
}

TEST_F(DirectorScenes, PushCoversWithoutCleanupAndPopReturns) {
    director->runWithScene(LoggingScene::create(&log, "menu"));
    director->step(0.016f);
    Scene* menu = director->getRunningScene();
    int menuTicks = 0;
    // An interval of zero fires once in each step.
    menu->schedule([&](float) { ++menuTicks; }, 0.0f, "tick");
    director->step(0.016f);
    EXPECT_EQ(menuTicks, 1);

    director->pushScene(LoggingScene::create(&log, "browser"));
    director->step(0.016f);
    EXPECT_EQ(director->getSceneCount(), 2u);
    EXPECT_EQ(log, (Log{"menu enter", "menu exit", "browser enter"}));
    EXPECT_EQ(menuTicks, 1);  // covered: paused
    EXPECT_TRUE(menu->isScheduled("tick"));

    director->popScene();
    director->step(0.016f);
    EXPECT_EQ(director->getRunningScene(), menu);
    EXPECT_EQ(log, (Log{"menu enter", "menu exit", "browser enter", "browser exit", "browser cleanup",
                        "browser destroyed", "menu enter"}));
    // The count stayed at 1 in the step that covered the menu and rises in the step that uncovers
    // it, so scene changes are made before timers run.
    EXPECT_EQ(menuTicks, 2);
}

TEST_F(DirectorScenes, PoppingTheLastSceneEndsTheRun) {
    director->runWithScene(LoggingScene::create(&log, "only"));
    director->step(0.016f);
    director->popScene();
    // The end is reported at once, but the scene is torn down only by the following step.
    EXPECT_TRUE(director->isEnded());
    director->step(0.016f);
    EXPECT_EQ(log, (Log{"only enter", "only exit", "only cleanup", "only destroyed"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
}

TEST_F(DirectorScenes, StoppedAnimationRunsOnlyTheMainThreadQueue) {
    Scene* scene = runScene();
    int ticks = 0, posted = 0;
    scene->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    director->stopAnimation();
    director->getScheduler()->performFunctionInMainThread([&] { ++posted; });
    director->step(0.016f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(posted, 1);
    director->startAnimation();
    director->step(0.016f);
    EXPECT_EQ(ticks, 1);
}

TEST_F(DirectorScenes, StepDrainsTheReleasePool) {
    runScene();
    Node::create();
    // Makes sure the pool holds something, or the check after the step would prove nothing.
    EXPECT_GT(AutoreleasePool::getInstance().size(), 0u);
    director->step(0.016f);
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

}  // namespace
}  // namespace engine
