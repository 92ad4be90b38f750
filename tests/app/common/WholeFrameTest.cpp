#include <gtest/gtest.h>

#include "Classes/common/WholeFrame.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Views are laid out from fractions of the window (u * 40 and the like); their frames must land on
// whole units, cut toward zero on every side, never rounded to the nearest or floored below zero.
TEST(WholeFrame, CutsEachSideTowardZero) {
    const struct {
        Rect in, out;
    } cases[] = {
        {Rect(10, 20, 300, 400), Rect(10, 20, 300, 400)},
        {Rect(10.9f, 20.5f, 300.99f, 400.01f), Rect(10, 20, 300, 400)},
        {Rect(-0.5f, -10.7f, 0.4f, 1.6f), Rect(0, -10, 0, 1)},
        {Rect(0, 0, 0, 0), Rect(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.origin.x << "," << c.in.origin.y << " " << c.in.size.width
                                        << "x" << c.in.size.height);
        EXPECT_EQ(wholeFrame(c.in), c.out);
    }
}

TEST(WholeFrame, PlacesTheViewAtTheWholeFrameItReturns) {
    engine::RefPtr<engine::Node> view(engine::Node::create());
    const Rect kept = placeAtWholeFrame(view.get(), Rect(12.7f, -3.2f, 99.9f, 40.5f));
    EXPECT_EQ(kept, Rect(12, -3, 99, 40));
    EXPECT_EQ(view->getPosition(), Vec2(12, -3));
    EXPECT_EQ(view->getContentSize(), Size(99, 40));
}

}  // namespace
