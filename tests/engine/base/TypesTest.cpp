#include <gtest/gtest.h>

#include "engine/base/Types.h"

namespace engine {
namespace {

TEST(AffineTransform, ConcatAppliesTheRightOperandFirst) {
    AffineTransform move = AffineTransform::translation(10, 0);
    AffineTransform twice = AffineTransform::scale(2, 2);
    Vec2 p(1, 1);
    EXPECT_EQ(move.concat(twice).apply(p), Vec2(12, 2));  // scale, then move
    EXPECT_EQ(twice.concat(move).apply(p), Vec2(22, 2));  // move, then scale
}

TEST(AffineTransform, InverseUndoesTheTransform) {
    AffineTransform t{0.5f, 0.8f, -1.2f, 0.3f, 17, -4};
    Vec2 p(3.5f, -7.25f);
    Vec2 back = t.inverse().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
}

TEST(AffineTransform, CollapsedTransformMapsEveryPointOutsideAnyFrame) {
    AffineTransform flat{0, 0, 0, 1, 100, 100};  // zero width (a card on its edge)
    Vec2 p = flat.inverse().apply(Vec2(100, 120));
    EXPECT_FALSE(Rect(-1e6f, -1e6f, 2e6f, 2e6f).containsPoint(p));
}

TEST(Rect, TransformedRectIsTheBoundingBoxOfTheCorners) {
    // A quarter turn of a 10x20 rectangle about the origin.
    AffineTransform quarter{0, -1, 1, 0, 0, 0};
    Rect r = rectApplyTransform(Rect(0, 0, 10, 20), quarter);
    EXPECT_EQ(r, Rect(0, -10, 20, 10));
}

TEST(Color4F, ConvertsWithRoundingAndClamping) {
    EXPECT_EQ(Color4F(1, 0.5f, -1, 2).toColor4B(), Color4B(255, 128, 0, 255));
}

}  // namespace
}  // namespace engine
