/*
 * Feeds ItemTap hand-made touches on a plain node and checks which of them count as a tap. Each
 * point is written into the Touch before it is passed to began, moved or ended, the order a real
 * touch would follow. One table covers the two limits, the item's own slop and the wider tap rule;
 * the second test covers moved's return value and a cancelled touch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/scene/ItemTap.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

using ItemTapTest = HeadlessTest;  // 1024 x 768: the tap rule's slop is 6 units

// The finger's path: the first point begins the touch, the last ends it, the rest are moves.
struct TapCase {
    const char* what;
    float slop;
    std::vector<Vec2> path;
    bool claimed, tap;
};

TEST_F(ItemTapTest, TapsAndDragsOnAnItemAt100_100Sized200x100) {
    const TapCase cases[] = {
        {"still finger", 3, {{150, 150}, {150, 150}}, true, true},
        {"within the item's slop", 3, {{150, 150}, {152, 150}, {152, 150}}, true, true},
        {"past the item's slop, within the tap rule", 3, {{150, 150}, {154, 150}, {150, 150}}, true, false},
        {"any move on the item", ItemTap::kAnyMove, {{150, 150}, {151, 150}, {151, 150}}, true, false},
        {"a move off the item does not count", 3, {{297, 150}, {301, 150}, {297, 150}}, true, true},
        {"past the tap rule off the item", 3, {{295, 150}, {320, 150}, {296, 150}}, true, false},
        {"begins outside", 3, {{50, 150}, {150, 150}}, false, false},
        {"ends outside", 3, {{298, 150}, {302, 150}}, true, false},
    };
    RefPtr<Node> item(Node::create());
    item->setPosition(100, 100);
    // The item spans x from 100 to 300, so in the paths 297 lies on it while 301 and 302 lie off
    // it.
    item->setContentSize(Size(200, 100));
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        ItemTap tap(c.slop);
        RefPtr<Touch> touch(new Touch());
        touch->release();  // the RefPtr holds the only reference
        touch->setTouchInfo(0, c.path.front());
        ASSERT_EQ(tap.began(item.get(), touch.get()), c.claimed);
        if (!c.claimed) continue;
        // The bound leaves out the last point, which reaches ItemTap through ended alone; a path
        // of two points makes no moved call.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) {
            touch->setTouchInfo(0, c.path[i]);
            tap.moved(item.get(), touch.get());
        }
        touch->setTouchInfo(0, c.path.back());
        EXPECT_EQ(tap.ended(item.get(), touch.get()), c.tap);
    }
}

TEST_F(ItemTapTest, ACancelledTouchIsNoTapAndTheMoveReportsItsTravel) {
    RefPtr<Node> item(Node::create());
    item->setContentSize(Size(200, 100));
    ItemTap tap(3);
    RefPtr<Touch> touch(new Touch());
    touch->release();
    touch->setTouchInfo(0, Vec2(10, 10));
    ASSERT_TRUE(tap.began(item.get(), touch.get()));
    // This is 3 across and 4 up from the start, so the straight-line travel is 5.
    touch->setTouchInfo(0, Vec2(13, 14));
    EXPECT_FLOAT_EQ(tap.moved(item.get(), touch.get()), 5);
    touch->setTouchInfo(0, Vec2(300, 10));
    EXPECT_LT(tap.moved(item.get(), touch.get()), 0);  // off the item
    tap.cancelled();
    touch->setTouchInfo(0, Vec2(10, 10));
    EXPECT_FALSE(tap.ended(item.get(), touch.get()));
}

}  // namespace
