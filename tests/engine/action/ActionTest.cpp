/*
 * Runs actions on a node and checks what they leave behind: position, opacity, scale, bounding box
 * and the number of running actions. A test builds an action, starts it on the node that SetUp has
 * put under the running scene, advances time with seconds() or director->step(), and reads the
 * node back. Time is simulated, so elapsed frames can be counted exactly. Values taken midway get
 * a tolerance, while many end values are compared exactly, because a finished action must land on
 * its target without rounding drift.
 */
#include <string>
#include <vector>

#include "engine/action/BezierTo.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/EaseSineInOut.h"
#include "engine/action/FadeIn.h"
#include "engine/action/FadeOut.h"
#include "engine/action/MoveBy.h"
#include "engine/action/MoveTo.h"
#include "engine/action/OrbitCamera.h"
#include "engine/action/Repeat.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/scene/Node.h"
#include "tests/support/CoreFixture.h"

namespace engine {
namespace {

// Tests that set no position rely on the node starting at the origin.
class Actions : public testing::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    // Time in whole frames of 1/60 s, as the app runs.
    void seconds(float s) { steps(static_cast<int>(s * 60.0f + 0.5f), 1.0f / 60.0f); }

    Scene* scene = nullptr;
    // A plain pointer that holds no reference. The parent scene keeps the node alive, so a test
    // that removes the node must stop using this pointer.
    Node* node = nullptr;
};

TEST_F(Actions, OneSecondOfFramesFinishesAOneSecondActionExactly) {
    node->setPosition(3, 4);
    node->runAction(MoveBy::create(1.0f, Vec2(100, -50)));
    // 0.5 * 60 + 0.5 is 30.5, cut to 30 frames. The added half keeps a product just under a whole
    // number from losing a frame.
    seconds(0.5f);
    EXPECT_NEAR(node->getPositionX(), 53, 0.01);
    seconds(0.5f);
    // The sum of 60 rounded steps of 1/60 may miss 1 by a hair, yet the move must be complete and
    // gone in this very frame: (3, 4) + (100, -50) = (103, -46).
    EXPECT_EQ(node->getPosition(), Vec2(103, -46));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, SequenceRunsMembersInOrderWithInstantsAndZeroDurations) {
    std::vector<std::string> log;
    // The inner lambda copies the pointer what, since that parameter is gone by the time the
    // callback runs; log outlives the action and is taken by reference.
    auto note = [&](const char* what) { return CallFunc::create([&log, what] { log.push_back(what); }); };
    node->runAction(Sequence::create(note("start"), MoveTo::create(0.5f, Vec2(50, 0)), note("moved"),
                                     MoveBy::create(0, Vec2(0, 7)), DelayTime::create(0), note("jumped"),
                                     DelayTime::create(0.5f), note("end"), nullptr));
    // This extra frame puts the sequence 1/60 s ahead. After 30 more frames it stands at 31/60 s,
    // past the move's end at 0.5 s, and after another 30 at 61/60 s, past the last delay.
    director->step(1.0f / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    seconds(0.5f);  // the move ends inside this time; what follows without duration runs at once
    EXPECT_EQ(log, (std::vector<std::string>{"start", "moved", "jumped"}));
    EXPECT_EQ(node->getPosition(), Vec2(50, 7));
    seconds(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "moved", "jumped", "end"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// With a total length of 0 there is no elapsed fraction to compute, yet both callbacks and the
// move between them must take effect in a single step.
TEST_F(Actions, ZeroDurationSequenceCompletesInOneFrame) {
    int calls = 0;
    node->runAction(Sequence::create(CallFunc::create([&] { ++calls; }), MoveBy::create(0, Vec2(1, 1)),
                                     CallFunc::create([&] { ++calls; })));
    director->step(1.0f / 60.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getPosition(), Vec2(1, 1));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The longest member, 1 s, sets the length of the whole. The fade ends at 0.25 s and the scale at
// 0.5 s, and calls is read again at the end to show that the instant member did not fire a second
// time.
TEST_F(Actions, SpawnRunsTogetherAndEachMemberEndsExactlyOnce) {
    int calls = 0;
    node->runAction(Spawn::create(MoveTo::create(1.0f, Vec2(10, 10)), FadeTo::create(0.25f, 40),
                                  ScaleTo::create(0.5f, 3.0f), CallFunc::create([&] { ++calls; })));
    seconds(0.25f);
    EXPECT_EQ(node->getOpacity(), 40);
    EXPECT_EQ(calls, 1);
    seconds(0.25f);
    EXPECT_EQ(node->getScale(), 3.0f);
    seconds(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, RepeatCountsWholeRunsAndEndsOnTheLastState) {
    int calls = 0;
    node->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), CallFunc::create([&] { ++calls; })), 3));
    seconds(0.5f);
    EXPECT_EQ(calls, 2);
    // Rounding over 30 frames can leave a sliver of time that already belongs to the third run,
    // hence the tolerance.
    EXPECT_NEAR(node->getPositionX(), 20, 1e-3);
    seconds(0.5f);
    // Three runs of 0.25 s end at 0.75 s. The remaining 0.25 s must not start a fourth, so x stays
    // at exactly 30.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getPositionX(), 30);
}

TEST_F(Actions, RepeatForeverCarriesTimeAcrossRunsAndStopsOnlyWhenStopped) {
    // The blinking hint: fade in for 1 s, out for 1 s, for ever.
    node->setOpacity(0);
    // The handle is kept for stopAction(), as this action never ends by itself.
    Action* blink =
        node->runAction(RepeatForever::create(Sequence::create(FadeIn::create(1.0f), FadeOut::create(1.0f))));
    seconds(1.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    seconds(1.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    director->step(1.5f);  // one long frame: 1.5 s into the next run
    // The first second of the long frame completes the fade in to 255, and the remaining half
    // second takes the fade out half way, to about 127.5.
    EXPECT_NEAR(node->getOpacity(), 127, 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAction(blink);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, SineEaseInOutIsSlowAtTheEndsAndExactAtTheEnd) {
    // The floating logo: up 20 in 2 s, eased, then back, for ever.
    node->setPosition(0, 100);
    auto* up = MoveBy::create(2.0f, Vec2(0, 20));
    // reverse() is called before up has run, so it can depend only on the offset: (0, 20) becomes
    // (0, -20).
    node->runAction(RepeatForever::create(
        Sequence::create(EaseSineInOut::create(up), EaseSineInOut::create(up->reverse()))));
    seconds(0.5f);  // quarter way: (1 - cos(pi/4)) / 2 = 0.146
    // The eased offset is 20 * 0.1464 = 2.93, where linear motion would give 5, so the tolerance
    // tells the two apart.
    EXPECT_NEAR(node->getPositionY(), 100 + 20 * 0.1464f, 0.05);
    seconds(0.5f);  // half way: exactly half
    EXPECT_NEAR(node->getPositionY(), 110, 0.05);
    seconds(1.0f);
    EXPECT_EQ(node->getPositionY(), 120);
    seconds(2.0f);
    EXPECT_EQ(node->getPositionY(), 100);
}

TEST_F(Actions, BezierEndsOnItsEndPointAfterPassingNearTheControls) {
    node->setPosition(0, 0);
    // The end point comes first, then the two controls. From (0, 0) the middle of the cubic is
    // (start + 3 * control 1 + 3 * control 2 + end) / 8: x = (900 + 300) / 8 = 150 and y = (900 +
    // 900) / 8 = 225.
    BezierConfig c{Vec2(300, 0), Vec2(0, 300), Vec2(300, 300)};
    node->runAction(BezierTo::create(3.0f, c));
    seconds(1.5f);  // the middle of a symmetric curve: (150, 225)
    EXPECT_NEAR(node->getPositionX(), 150, 0.5);
    EXPECT_NEAR(node->getPositionY(), 225, 0.5);
    seconds(1.5f);
    EXPECT_EQ(node->getPosition(), Vec2(300, 0));
}

TEST_F(Actions, FadesStartFromTheCurrentOpacity) {
    node->setOpacity(100);
    node->runAction(FadeIn::create(0.5f));
    seconds(0.25f);
    // 100 + (255 - 100) / 2 = 177.5; a fade that began at 0 would show about 127 here.
    EXPECT_NEAR(node->getOpacity(), 177, 1);
    seconds(0.25f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(Actions, MoveByReverseReturnsToTheStart) {
    node->setPosition(7, 7);
    auto* go = MoveBy::create(0.5f, Vec2(13, -2));
    node->runAction(Sequence::create(go, go->reverse()));
    seconds(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(7, 7));
}

TEST_F(Actions, CardFlipCollapsesTheWidthAtHalfTimeAndEndsUnturned) {
    // Half a flip each way, as the icon flip does: 0 -> -90, then 90 -> 0 about the vertical axis.
    node->setContentSize(Size(100, 60));
    node->setPosition(200, 100);
    float t = 0.15f;
    int finished = 0;
    // Two sequences share the node. This one waits while the other turns the card edge-on, then
    // opens it from 90 degrees; the width is 0 at both -90 and 90, so the handover shows no jump.
    node->runAction(Sequence::create(DelayTime::create(t), OrbitCamera::create(t, 1, 0, 90, -90, 0, 0),
                                     CallFunc::create([&] { ++finished; })));
    node->runAction(Sequence::create(OrbitCamera::create(t, 1, 0, 0, -90, 0, 0), DelayTime::create(t)));
    // Three of the nine frames in 0.15 s give 30 degrees and a width of 86.6.
    seconds(0.05f);  // a third of the way down: width cos(30 deg)
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.size.width, 100 * std::cos(3.14159265f / 6), 0.5);
    EXPECT_NEAR(box.getMidX(), 250, 1e-3);  // turns about its centre
    EXPECT_EQ(box.size.height, 60);
    seconds(0.10f);
    EXPECT_NEAR(node->getBoundingBox().size.width, 0, 1e-3);
    seconds(0.15f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(node->getBoundingBox(), Rect(200, 100, 100, 60));
    // The box is already back to its full size; reset() has to leave no additional transform on
    // the node.
    OrbitCamera::reset(node);
    EXPECT_FALSE(node->hasAdditionalTransform());
}

TEST_F(Actions, FlipAboutTheHorizontalAxisShrinksTheHeight) {
    node->setContentSize(Size(100, 60));
    // The sixth argument, 90, moves the effect from width to height: 60 * cos(60 deg) = 30. The
    // centre stays at y = 30.
    node->runAction(OrbitCamera::create(0.5f, 1, 0, 0, -60, 90, 0));
    seconds(0.5f);
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.size.width, 100, 1e-3);
    EXPECT_NEAR(box.size.height, 30, 1e-3);
    EXPECT_NEAR(box.getMidY(), 30, 1e-3);
}

TEST_F(Actions, CallbackThatRemovesItsNodeEndsTheSequenceAndMayStillUseTheNode) {
    int after = 0;
    std::string seen;
    Node* n = node;
    n->setName("icon");
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([n, &seen] {
                                      n->removeFromParent();
                                      seen = n->getName();
                                  }),
                                  CallFunc::create([&] { ++after; })));
    node = nullptr;
    // Otherwise the pool's reference from create() would keep the node alive after its removal,
    // and getName() in the callback would prove nothing.
    AutoreleasePool::getInstance().clear();  // the scene holds the only reference
    seconds(0.5f);
    EXPECT_EQ(seen, "icon");
    // Removal also drops the rest of the sequence, so the second callback never runs.
    EXPECT_EQ(after, 0);
}

TEST_F(Actions, ActionsStartedInsideACallbackWaitForTheNextFrame) {
    Node* n = node;
    n->runAction(CallFunc::create([n] { n->runAction(MoveBy::create(0.1f, Vec2(6, 0))); }));
    director->step(0.05f);
    // The new move gets none of the step in which it was started. The next 0.05 s is half of its
    // 0.1 s, which gives x = 3.
    EXPECT_EQ(node->getPositionX(), 0);
    director->step(0.05f);
    EXPECT_NEAR(node->getPositionX(), 3, 1e-4);
}

TEST_F(Actions, StoppingByTagStopsOnlyThatAction) {
    Action* a = node->runAction(MoveBy::create(1, Vec2(10, 0)));
    a->setTag(5);
    node->runAction(FadeOut::create(1));
    EXPECT_EQ(node->getActionByTag(5), a);
    // Stopped before any frame has passed, so x stays 0 while the fade runs on to its end.
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    seconds(1);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(Actions, AnActionRunsOnOneNodeAtATime) {
    Node* other = Node::create();
    scene->addChild(other);
    RefPtr<MoveBy> move = MoveBy::create(1, Vec2(10, 0));  // kept past its first run
    node->runAction(move);
    other->runAction(move);  // refused: the move keeps the first node's start
    node->runAction(move);   // refused too: already running
    seconds(1);
    // 10 and not 20: the repeated runAction() did not add a second move.
    EXPECT_EQ(node->getPositionX(), 10);
    EXPECT_EQ(other->getPositionX(), 0);
    other->runAction(move);  // finished: may run again
    seconds(1);
    EXPECT_EQ(other->getPositionX(), 10);
}

}  // namespace
}  // namespace engine
