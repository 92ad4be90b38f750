#include <vector>

#include "engine/input/TapRule.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "tests/support/CoreFixture.h"

namespace engine {
namespace {

class TapRuleTest : public testing::CoreFixture {};

// A touch from (100, 100) that moves `moves` times by `step` along x, then comes back by as much.
bool tapAfter(float step, int moves, bool comesBack) {
    RefPtr<Touch> touch(new Touch());
    touch->release();
    Vec2 at(100, 100);
    touch->setTouchInfo(1, at);
    for (int i = 0; i < moves; ++i) touch->setTouchInfo(1, at += Vec2(step, 0));
    if (comesBack) touch->setTouchInfo(1, Vec2(100, 100));
    return isTap(touch.get());
}

TEST_F(TapRuleTest, ATouchIsATapOnlyWhileItStaysWithinTheSlopScaledToTheWindow) {
    struct Case {
        float windowWidth;
        float step;
        int moves;
        bool comesBack;
        bool tap;
    } cases[] = {
        {2048, 0, 3, false, true},     // still
        {2048, 4, 3, false, true},     // 12 away: on the slop
        {2048, 13, 1, false, false},   // one move past it
        {2048, 15, 12, false, false},  // a quick drag
        {2048, 15, 1, true, false},    // out and back: still a drag
        {2048, 1, 30, true, false},    // a slow drag back to where it began
        {1024, 6, 1, false, true},     // the slop is 6 on a window half as wide
        {1024, 7, 1, false, false},   {4096, 20, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.windowWidth << " step " << c.step << " x" << c.moves);
        director->setWinSize(Size(c.windowWidth, c.windowWidth * 3 / 4));
        EXPECT_EQ(tapAfter(c.step, c.moves, c.comesBack), c.tap);
    }
}

}  // namespace
}  // namespace engine
