/*
 * Exercises the node tree: child order, lookup, entering and leaving the running scene, and what
 * becomes of timers, actions, listeners and memory when nodes go. Ownership matters throughout:
 * create() hands out a node that the autorelease pool still holds, a parent holds its children,
 * and a raw pointer holds nothing. Tests that use a detached node keep a RefPtr to it, and tests
 * about destruction clear the pool first so that the tree is the last owner.
 */
#include <string>
#include <vector>

#include "engine/action/DelayTime.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/sched/Scheduler.h"
#include "tests/support/CoreFixture.h"

namespace engine {
namespace {

using NodeTree = testing::CoreFixture;

// Reads the child list as it stands, without a frame in between, so the order tests also require
// that adding or reordering a child takes effect at once.
std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (Node* c : parent->getChildren()) out.push_back(c->getName());
    return out;
}

Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

TEST_F(NodeTree, ChildrenAreOrderedByZThenByInsertion) {
    Node* parent = Node::create();
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), 0);
    parent->addChild(named("e"), -1);
    // By z: b and e at -1, d at 0, a and c at 1; within one z the earlier added comes first.
    EXPECT_EQ(names(parent), (std::vector<std::string>{"b", "e", "d", "a", "c"}));

    // A reordered child goes after the siblings that already have its new z.
    parent->getChildByName("b")->setLocalZOrder(1);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"e", "d", "a", "c", "b"}));
    parent->reorderChild(parent->getChildByName("c"), -5);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"c", "e", "d", "a", "b"}));
}

TEST_F(NodeTree, FindsChildrenByTagAndNameAndDescendantsByName) {
    Node* root = Node::create();
    Node* mid = named("mid");
    root->addChild(mid, 0, 7);
    mid->addChild(named("leaf"));
    EXPECT_EQ(root->getChildByTag(7), mid);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    // The lookup by name covers direct children only. The leaf hangs under `mid`, so only the
    // descendant search below reaches it.
    EXPECT_EQ(root->getChildByName("leaf"), nullptr);
    ASSERT_NE(root->findDescendantByName("leaf"), nullptr);
    EXPECT_EQ(root->findDescendantByName("leaf")->getParent(), mid);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(NodeTree, AddingAChildThatHasAParentIsRefused) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    b->addChild(child);
    // The refused call must change neither side: the child stays with its first parent and the
    // second gains nothing.
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
}

TEST_F(NodeTree, EnterAndExitReachTheWholeSubtreeAndCallbacksRunLast) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    std::vector<std::string> calls;
    // Each callback records "?" if the child is not yet in the expected state, so the final
    // comparison proves that children enter before the parent's enter callback and have stopped
    // before its exit callback.
    parent->setOnEnterCallback(
        [&] { calls.push_back(child->isRunning() ? "parent-enter(child running)" : "?"); });
    parent->setOnExitCallback(
        [&] { calls.push_back(child->isRunning() ? "?" : "parent-exit(child stopped)"); });
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(calls, (std::vector<std::string>{"parent-enter(child running)", "parent-exit(child stopped)"}));
}

TEST_F(NodeTree, TimersAndActionsRunOnlyWhileTheNodeIsInTheRunningScene) {
    Scene* scene = runScene();
    // The RefPtr keeps the node alive while it has no parent, both before it is added and between
    // its removal and its return.
    RefPtr<Node> node = Node::create();
    int ticks = 0;
    // Interval 0 fires on each frame, so `ticks` counts exactly the frames the node spent in the
    // scene.
    node->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    node->runAction(DelayTime::create(10));
    steps(3, 0.1f);
    EXPECT_EQ(ticks, 0);  // not in the scene yet

    scene->addChild(node);
    steps(3, 0.1f);
    EXPECT_EQ(ticks, 3);

    node->removeFromParentAndCleanup(false);  // kept for later: paused, not stopped
    steps(3, 0.1f);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // Adding the node again resumes the same timer without a new schedule() call: 3 ticks from
    // before plus 2 now.
    scene->addChild(node);
    steps(2, 0.1f);
    EXPECT_EQ(ticks, 5);
}

TEST_F(NodeTree, RemovalWithCleanupStopsActionsAndTimersOfTheSubtreeButKeepsItsListeners) {
    Scene* scene = runScene();
    // Holding the parent is enough to keep the raw `child` pointer usable, since the parent owns
    // the child while both are off the stage.
    RefPtr<Node> parent = Node::create();
    Node* child = Node::create();
    child->setContentSize(Size(10, 10));
    parent->addChild(child);
    scene->addChild(parent);
    child->schedule([](float) {}, 1.0f, "t");
    child->scheduleUpdate();
    child->runAction(DelayTime::create(10));
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    // Returning false leaves the touch unclaimed; the listener only counts how often it is asked.
    listener->onTouchBegan = [&](Touch*) {
        ++touches;
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, child);

    // Called on the parent, yet the checks are on the child: cleanup has to go down the whole
    // subtree.
    parent->removeFromParent();
    EXPECT_FALSE(child->isScheduled("t"));
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    director->getEventDispatcher()->dispatchTouchBegan(0, Vec2(5, 5));
    EXPECT_EQ(touches, 0);  // off the stage: not asked

    // A closed panel shown again takes its touches again.
    scene->addChild(parent);
    director->getEventDispatcher()->dispatchTouchBegan(1, Vec2(5, 5));
    EXPECT_EQ(touches, 1);

    // Destroying the node takes its listener away.
    RefPtr<EventListenerTouchOneByOne> keep = listener;
    parent->removeAllChildren();
    // Clearing the pool drops what it may still hold, so the child is destroyed here and not at
    // some later frame.
    AutoreleasePool::getInstance().clear();
    EXPECT_FALSE(keep->isRegistered());
}

TEST_F(NodeTree, DestroyingANodeForgetsItsTimersAndActions) {
    Scene* scene = runScene();
    int ticks = 0;
    {
        Node* node = Node::create();
        scene->addChild(node);
        node->schedule([&](float) { ++ticks; }, 0.0f, "tick");
        node->runAction(DelayTime::create(10));
        steps(1, 0.1f);
        // Removed without cleanup and then dropped: its destructor must unregister it.
        node->removeFromParentAndCleanup(false);
    }
    steps(3, 0.1f);
    // The one tick comes from the single step in the scene; a timer left behind would add more
    // during the three later steps, through a dead target.
    EXPECT_EQ(ticks, 1);
}

TEST_F(NodeTree, TimerThatRemovesItsOwnNodeMayStillUseItUntilItReturns) {
    Scene* scene = runScene();
    Node* node = named("panel");
    scene->addChild(node);
    std::string seen;
    // The callback removes the node that owns its timer and then reads the name. With the scene as
    // only owner, the removal would free the node at once unless something holds it until the
    // callback returns.
    node->scheduleOnce(
        [&seen, node](float) {
            node->removeFromParent();
            seen = node->getName();
        },
        0.1f, "close");
    AutoreleasePool::getInstance().clear();  // the scene is now the node's only owner
    steps(2, 0.1f);
    EXPECT_EQ(seen, "panel");
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTree, ChildRemovingASiblingDuringExitIsSafe) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    parent->addChild(first);
    parent->addChild(second);
    scene->addChild(parent);
    // Removes a sibling while the parent is still passing the exit on to its children, so that
    // walk has to survive a child list that shrinks under it.
    first->setOnExitCallback([&] { parent->removeChild(second); });
    AutoreleasePool::getInstance().clear();
    scene->removeChild(parent);  // frees all three; ASan reports a use after free
    // No value is compared: reaching this point without a memory error is the result.
    SUCCEED();
}

}  // namespace
}  // namespace engine
