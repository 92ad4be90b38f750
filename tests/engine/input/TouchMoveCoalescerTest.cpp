/*
 * Checks that moves are held and merged until a flush, while begins, ends and cancels go through
 * at once. The tests feed the coalescer, which passes events to the director's dispatcher; a
 * listener on a large node claims each touch and logs its phase, id and x.
 */
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchMoveCoalescer.h"
#include "engine/scene/Node.h"
#include "tests/support/CoreFixture.h"

namespace engine {
namespace {

class TouchMoveCoalescing : public testing::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Scene* scene = runScene();
        Node* n = Node::create();
        n->setContentSize(Size(1000, 1000));
        scene->addChild(n);
        auto* l = EventListenerTouchOneByOne::create();
        // Only x is logged, cut to a whole number, as the moves here run along x. The handlers
        // copy this lambda because it is local to SetUp.
        auto note = [this](const char* what, Touch* t) {
            log.push_back(std::string(what) + " " + std::to_string(t->getId()) + " " +
                          std::to_string(static_cast<int>(t->getLocation().x)));
        };
        l->onTouchBegan = [note](Touch* t) {
            note("began", t);
            return true;
        };
        l->onTouchMoved = [note](Touch* t) { note("moved", t); };
        l->onTouchEnded = [note](Touch* t) { note("ended", t); };
        l->onTouchCancelled = [note](Touch* t) { note("cancelled", t); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }
    std::vector<std::string> log;
};

TEST_F(TouchMoveCoalescing, AFrameDeliversOneMovePerTouchAtItsLastPosition) {
    TouchMoveCoalescer c(director->getEventDispatcher());
    c.began(0, Vec2(10, 10));
    for (int x = 11; x <= 40; ++x) c.moved(0, Vec2(float(x), 10));  // 30 mouse motions in one frame
    c.began(1, Vec2(500, 10));
    c.moved(1, Vec2(501, 10));
    c.moved(1, Vec2(502, 10));
    // The begins have arrived, while all 32 moves, 30 for touch 0 and 2 for touch 1, are still
    // held.
    EXPECT_EQ(log, (std::vector<std::string>{"began 0 10", "began 1 500"}));
    c.flush();
    c.flush();  // nothing new: nothing delivered
    c.moved(0, Vec2(50, 10));
    c.moved(0, Vec2(60, 10));
    c.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"began 0 10", "began 1 500", "moved 0 40", "moved 1 502",
                                             "moved 0 60"}));
}

TEST_F(TouchMoveCoalescing, AnEndDeliversTheHeldMoveFirstAndACancelDropsIt) {
    TouchMoveCoalescer c(director->getEventDispatcher());
    c.began(0, Vec2(10, 10));
    c.moved(0, Vec2(20, 10));
    c.moved(0, Vec2(30, 10));
    // The held position 30 goes out before the end at 31; the earlier 20 has been replaced and is
    // not seen.
    c.ended(0, Vec2(31, 10));
    c.began(0, Vec2(100, 10));
    c.moved(0, Vec2(120, 10));
    // Discards the move to 120, so the flush that follows has nothing to deliver.
    c.cancelled(0, Vec2(0, 0));
    c.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"began 0 10", "moved 0 30", "ended 0 31", "began 0 100",
                                             "cancelled 0 0"}));
}

}  // namespace
}  // namespace engine
