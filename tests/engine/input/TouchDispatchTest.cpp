/*
 * Checks which listeners hear a touch or a key, and in what order. The fixture runs a scene and
 * builds nodes whose listeners write to one log; a test then dispatches the phases itself and
 * compares the log with the exact sequence expected. A listener claims a touch by returning true
 * from its began handler, and only claimers hear the rest of it, so a touch's phases must be sent
 * in order under one id. Where a test depends on a node being freed, it clears the autorelease
 * pool first.
 */
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "tests/support/CoreFixture.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

class TouchDispatch : public testing::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        scene = runScene();
        dispatcher = director->getEventDispatcher();
    }

    // A node covering `frame` whose listener claims touches that begin inside it and logs
    // "<name> <phase>" for every event it gets.
    Node* box(const std::string& name, const Rect& frame, Node* parent, int z = 0, bool swallow = false) {
        Node* n = Node::create();
        n->setName(name);
        n->setPosition(frame.origin);
        n->setContentSize(frame.size);
        parent->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // n is captured as a raw pointer, so the node must be alive whenever this runs; name is a
        // copy and has no such tie.
        l->onTouchBegan = [this, n, name](Touch* t) {
            // In the node's own space its area starts at 0,0 wherever the node stands, so only the
            // content size is needed for the test.
            Vec2 p = n->convertToNodeSpace(t->getLocation());
            bool inside = Rect(0, 0, n->getContentSize().width, n->getContentSize().height).containsPoint(p);
            // A refusal is logged too: "passed" shows that the listener was asked and at what
            // point in the order, while no entry at all means it was not asked.
            log.push_back(name + (inside ? " began" : " passed"));
            return inside;
        };
        l->onTouchMoved = [this, name](Touch*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*) { log.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*) { log.push_back(name + " cancelled"); };
        dispatcher->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
    // A whole touch with a move of one point, ending where the move led. Because the touch is
    // ended, the same id can be used again afterwards.
    void tap(const Vec2& p, int id = 0) {
        dispatcher->dispatchTouchBegan(id, p);
        dispatcher->dispatchTouchMoved(id, p + Vec2(1, 0));
        dispatcher->dispatchTouchEnded(id, p + Vec2(1, 0));
    }

    // Both pointers are borrowed and set in SetUp before a test body runs.
    Scene* scene = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Log log;
};

// The order is the reverse of drawing. Among the scene's children top has the highest z; front and
// back share z 0, and front, added later, comes first. Within back, the child at z 0 is asked
// before its parent and the one at z -1 after it.
TEST_F(TouchDispatch, FrontMostIsAskedFirstFollowingZAndInsertionOrder) {
    Node* back = box("back", Rect(0, 0, 500, 500), scene, 0);
    box("childOfBack", Rect(0, 0, 100, 100), back, 0);
    box("underBack", Rect(0, 0, 100, 100), back, -1);
    box("front", Rect(0, 0, 100, 100), scene, 0);
    box("top", Rect(600, 600, 10, 10), scene, 10);
    dispatcher->dispatchTouchBegan(0, Vec2(700, 700));  // inside nothing: every listener is asked
    EXPECT_EQ(log,
              (Log{"top passed", "front passed", "childOfBack passed", "back passed", "underBack passed"}));
}

// right was added later and so is asked first, but (50, 50) lies outside it. Having declined, it
// is missing from the moved and ended entries.
TEST_F(TouchDispatch, MovedAndEndedGoOnlyToTheListenersThatClaimed) {
    box("left", Rect(0, 0, 100, 100), scene);
    box("right", Rect(200, 0, 100, 100), scene);
    tap(Vec2(50, 50));
    EXPECT_EQ(log, (Log{"right passed", "left began", "left moved", "left ended"}));
}

TEST_F(TouchDispatch, TouchBeginningOutsideEveryNodeReachesNoMoveOrEnd) {
    box("only", Rect(0, 0, 100, 100), scene);
    dispatcher->dispatchTouchBegan(0, Vec2(150, 150));
    dispatcher->dispatchTouchMoved(0, Vec2(50, 50));  // slides inside afterwards: still not claimed
    dispatcher->dispatchTouchEnded(0, Vec2(50, 50));
    EXPECT_EQ(log, (Log{"only passed"}));
}

// All three boxes contain (20, 20). The button, a child of the panel, is asked first and claims
// without swallowing, so the panel is asked as well. The panel claims and swallows, so under is
// not even asked and leaves no entry.
TEST_F(TouchDispatch, NonSwallowingClaimersAllHearTheTouchSwallowingOneHidesItBehind) {
    Node* panel = box("panel", Rect(0, 0, 400, 400), scene, 0, /*swallow=*/true);
    box("button", Rect(10, 10, 50, 50), panel);  // a control on the panel stays reachable
    box("under", Rect(0, 0, 400, 400), scene, -1);
    tap(Vec2(20, 20));
    EXPECT_EQ(log, (Log{"button began", "panel began", "button moved", "panel moved", "button ended",
                        "panel ended"}));
}

TEST_F(TouchDispatch, FixedPriorityListenersComeBeforeOrAfterTheSceneGraph) {
    box("node", Rect(0, 0, 100, 100), scene);
    // These listeners decline every touch, so the dispatcher goes on to the next one and the log
    // shows the complete order.
    auto fixed = [&](const std::string& name, int priority) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*) {
            log.push_back(name);
            return false;
        };
        dispatcher->addEventListenerWithFixedPriority(l, priority);
    };
    // Negative priorities come before the scene graph and positive ones after it, lower numbers
    // first. They are added from high to low, so insertion order alone would give a different log.
    fixed("late", 5);
    fixed("early", -5);
    fixed("earliest", -10);
    dispatcher->dispatchTouchBegan(0, Vec2(500, 500));
    EXPECT_EQ(log, (Log{"earliest", "early", "node passed", "late"}));
}

TEST_F(TouchDispatch, ListenersOfNodesOutsideTheRunningSceneOrDisabledAreNotAsked) {
    // No parent owns this node, so the RefPtr is what keeps it alive.
    RefPtr<Node> detached = Node::create();
    box("attached", Rect(0, 0, 10, 10), scene);
    Node* off = box("removed", Rect(0, 0, 10, 10), detached);
    (void)off;
    Node* disabled = box("disabled", Rect(0, 0, 10, 10), scene);
    auto* l = EventListenerTouchOneByOne::create();
    // Only this listener is switched off. The box listener on the same node stays enabled, hence
    // "disabled passed" in the expected log.
    l->setEnabled(false);
    l->onTouchBegan = [this](Touch*) {
        log.push_back("disabled listener");
        return true;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, disabled);
    Node* hidden = box("hidden", Rect(0, 0, 10, 10), scene);
    hidden->setVisible(false);  // visibility is not looked at: handlers check it if they care
    dispatcher->dispatchTouchBegan(0, Vec2(500, 500));
    EXPECT_EQ(log, (Log{"hidden passed", "disabled passed", "attached passed"}));
}

TEST_F(TouchDispatch, ListenerRemovedDuringDispatchIsNotAskedAndAddedOneWaitsForTheNextTouch) {
    Node* front = box("front", Rect(0, 0, 10, 10), scene, 1);
    Node* back = box("back", Rect(0, 0, 10, 10), scene, 0);
    auto* l = EventListenerTouchOneByOne::create();
    // front now has two listeners, and the one from box, registered earlier, is asked first. This
    // one then removes back's listener, whose turn was still to come, and adds one with priority
    // 1, whose turn would come after the scene graph. The log must therefore end at "remover".
    l->onTouchBegan = [this, back](Touch*) {
        log.push_back("remover");
        dispatcher->removeEventListenersForTarget(back);
        auto* added = EventListenerTouchOneByOne::create();
        added->onTouchBegan = [this](Touch*) {
            log.push_back("added");
            return false;
        };
        dispatcher->addEventListenerWithFixedPriority(added, 1);
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, front);
    AutoreleasePool::getInstance().clear();  // the removed listener is freed at once
    dispatcher->dispatchTouchBegan(0, Vec2(500, 500));
    EXPECT_EQ(log, (Log{"front passed", "remover"}));
}

TEST_F(TouchDispatch, ClaimerRemovedWithItsNodeMidTouchHearsNothingMore) {
    Node* b = box("b", Rect(0, 0, 10, 10), scene);
    // Until the pool is cleared it holds a reference too, and removeFromParent would not free the
    // node.
    AutoreleasePool::getInstance().clear();
    // b claims the touch here, so it would hear the move and the end if it were still there.
    dispatcher->dispatchTouchBegan(0, Vec2(5, 5));
    b->removeFromParent();  // the node is freed, and its listener with it
    dispatcher->dispatchTouchMoved(0, Vec2(6, 5));
    dispatcher->dispatchTouchEnded(0, Vec2(6, 5));
    EXPECT_EQ(log, (Log{"b began"}));
}

TEST_F(TouchDispatch, HandlerThatRemovesItsOwnNodeIsSafe) {
    Node* n = Node::create();
    n->setContentSize(Size(10, 10));
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    // Claims the touch, without which the ended handler below would not be called.
    l->onTouchBegan = [n](Touch*) { return true; };
    n->setName("dialog");
    // After the removal the handler still reads n and its own captures. That works only if the
    // dispatcher keeps the node and the handler alive until the call returns.
    l->onTouchEnded = [this, n](Touch*) {
        n->removeFromParent();  // drops the last owners of the node and of this very handler
        log.push_back(n->getName() + " closed");
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, n);
    AutoreleasePool::getInstance().clear();  // the scene is now the node's only owner
    tap(Vec2(5, 5));
    EXPECT_EQ(log, (Log{"dialog closed"}));
}

TEST_F(TouchDispatch, TouchReportsStartPreviousAndCurrentLocations) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*) { return true; };
    l->onTouchMoved = [&](Touch* t) {
        // Overwritten on each move, so the values of the last one remain: the start stays (1, 1),
        // the previous location is that of the move before, (2, 2), and the current one is (5, 4).
        seen = {t->getStartLocation(), t->getPreviousLocation(), t->getLocation()};
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, n);
    dispatcher->dispatchTouchBegan(3, Vec2(1, 1));
    dispatcher->dispatchTouchMoved(3, Vec2(2, 2));
    dispatcher->dispatchTouchMoved(3, Vec2(5, 4));
    EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(1, 1), Vec2(2, 2), Vec2(5, 4)}));
    dispatcher->dispatchTouchEnded(3, Vec2(5, 4));
}

TEST_F(TouchDispatch, TwoFingersAreTrackedApart) {
    box("left", Rect(0, 0, 100, 100), scene);
    box("right", Rect(200, 0, 100, 100), scene);
    dispatcher->dispatchTouchBegan(1, Vec2(50, 50));
    dispatcher->dispatchTouchBegan(2, Vec2(250, 50));
    // Drops the entries of the began phase, so that only the routing of the ends is compared.
    log.clear();
    // The fingers lift in the opposite order to their landing, so ends matched by order of arrival
    // and not by id would log the names the wrong way round.
    dispatcher->dispatchTouchEnded(2, Vec2(250, 50));
    dispatcher->dispatchTouchEnded(1, Vec2(50, 50));
    EXPECT_EQ(log, (Log{"right ended", "left ended"}));
}

TEST_F(TouchDispatch, BackKeyReachesKeyboardListenersOfRunningNodes) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<KeyCode> pressed;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode k) { pressed.push_back(k); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, n);
    // Held by the RefPtr and not added to the scene, so its listener must stay silent.
    RefPtr<Node> offStage = Node::create();
    auto* other = EventListenerKeyboard::create();
    // Records Unknown in place of the key received, so a wrong call would show up as a distinct
    // extra entry.
    other->onKeyReleased = [&](KeyCode) { pressed.push_back(KeyCode::Unknown); };
    dispatcher->addEventListenerWithSceneGraphPriority(other, offStage);
    dispatcher->dispatchKeyReleased(KeyCode::Back);
    EXPECT_EQ(pressed, (std::vector<KeyCode>{KeyCode::Back}));
}

TEST_F(TouchDispatch, SwallowingKeyListenerInFrontKeepsTheKeyFromThoseBehind) {
    Node* below = Node::create();
    Node* panel = Node::create();
    scene->addChild(below);
    scene->addChild(panel);  // drawn later, so in front
    std::vector<std::string> heard;
    auto listen = [&](Node* node, const std::string& name, bool swallow) {
        auto* keys = EventListenerKeyboard::create();
        keys->setSwallowKeys(swallow);
        // name is copied because the parameter is gone once listen returns; heard is taken by
        // reference and has to outlive the dispatches.
        keys->onKeyReleased = [&heard, name](KeyCode) { heard.push_back(name); };
        dispatcher->addEventListenerWithSceneGraphPriority(keys, node);
    };
    listen(below, "below", false);
    listen(panel, "panel", true);
    dispatcher->dispatchKeyReleased(KeyCode::Back);
    EXPECT_EQ(heard, (std::vector<std::string>{"panel"}));

    heard.clear();
    panel->removeFromParent();  // closed: the key reaches the node below again
    dispatcher->dispatchKeyReleased(KeyCode::Back);
    EXPECT_EQ(heard, (std::vector<std::string>{"below"}));
}

TEST_F(TouchDispatch, AKeysReleaseGoesOnlyToTheListenersThatHeardItsPress) {
    std::vector<std::string> heard;
    auto listen = [&](Node* node, const std::string& name) {
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [&heard, name](KeyCode) { heard.push_back(name + " pressed"); };
        keys->onKeyReleased = [&heard, name](KeyCode) { heard.push_back(name + " released"); };
        dispatcher->addEventListenerWithSceneGraphPriority(keys, node);
    };
    Node* first = Node::create();
    scene->addChild(first);
    listen(first, "first");
    // first hears the press, which makes it the one listener entitled to the matching release.
    dispatcher->dispatchKeyPressed(KeyCode::Back);
    // While the key is down the first screen goes and another comes.
    first->removeFromParent();
    Node* second = Node::create();
    scene->addChild(second);
    listen(second, "second");
    // first heard the press but has left the scene, and second is there but did not hear it, so
    // this release reaches nobody. Without that rule one key stroke could close two screens in a
    // row.
    dispatcher->dispatchKeyReleased(KeyCode::Back);
    EXPECT_EQ(heard, (std::vector<std::string>{"first pressed"}));
    // The next press and release act on the second; a release without a press reaches whoever listens.
    dispatcher->dispatchKeyPressed(KeyCode::Back);
    dispatcher->dispatchKeyReleased(KeyCode::Back);
    dispatcher->dispatchKeyReleased(KeyCode::Back);
    EXPECT_EQ(heard, (std::vector<std::string>{"first pressed", "second pressed", "second released",
                                               "second released"}));
}

}  // namespace
}  // namespace engine
