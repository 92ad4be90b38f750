/*
 * Feeds points one at a time to a pen and looks at what each draw makes of them. Some cases draw
 * into a 600 x 600 texture and count inked pixels; others draw through a null renderer and count
 * triangles. Since a draw that makes a line keeps just its last two points, the order of adding
 * and drawing decides what each check sees.
 */
#include <gtest/gtest.h>

#include "Classes/scene/game/DrawLineNode.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/app/scene/game/GameTestSupport.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

class PenTest : public lianzi::test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        headless().run(Scene::create());
        renderer = Director::getInstance()->getRenderer();
        target = RenderTexture::create(600, 600);
        pen = DrawLineNode::create();
    }
    void drawInto(DrawLineNode* node) {
        target->begin();
        node->draw(*renderer, AffineTransform::IDENTITY, 255);
        target->end();
    }
    // A picture that cannot be read back counts as -1, so it cannot pass for an empty one.
    int ink() { return gametest::inkedPixels(target, Rect(0, 0, 600, 600)); }
    // Triangulates without drawing (as logic-only runs do); the triangles this draw made.
    size_t triangulate() {
        // The pen's counter is a running total, so the difference is this draw's share.
        const size_t before = pen->getTrianglesDrawn();
        pen->draw(none, AffineTransform::IDENTITY, 255);
        return pen->getTrianglesDrawn() - before;
    }

    Renderer* renderer = nullptr;
    NullRenderer none;
    RefPtr<RenderTexture> target;
    RefPtr<DrawLineNode> pen;
};

}  // namespace

TEST_F(PenTest, TwoPointsDrawNothingAndAThirdDrawsKeepingTwo) {
    pen->addPoint(Point(100, 300), 20);
    pen->addPoint(Point(200, 300), 20);
    drawInto(pen);
    EXPECT_EQ(ink(), 0);
    EXPECT_EQ(pen->getPointCount(), 2u);
    pen->addPoint(Point(300, 300), 20);
    drawInto(pen);
    EXPECT_GT(ink(), 0);
    EXPECT_EQ(pen->getPointCount(), 2u);
    EXPECT_TRUE(pen->isConnectingLine());
    // The line runs from the middle of the first pair to the middle of the second, with caps.
    EXPECT_GT(gametest::inkedPixels(target, Rect(150, 292, 100, 16)), 100 * 16 * 95 / 100);
    EXPECT_EQ(gametest::inkedPixels(target, Rect(0, 0, 130, 600)), 0);
}

TEST_F(PenTest, RepeatedPointsAddNoQuad) {
    for (int i = 0; i < 5; ++i) pen->addPoint(Point(100, 100), 20);
    EXPECT_EQ(triangulate(), 0u);
    EXPECT_FALSE(pen->isConnectingLine());
}

TEST_F(PenTest, EachDrawTriangulatesOnlyTheNewPoints) {
    for (int i = 0; i < 3; ++i) pen->addPoint(Point(100 + 10 * i, 100), 20);
    // The first draw is the yardstick: it makes 32 triangles more than each later one, which
    // continues from the two points kept.
    const size_t first = triangulate();
    for (int n = 0; n < 50; ++n) {
        pen->addPoint(Point(130 + 10 * n, 100), 20);
        // One new point: one smoothed curve (32 steps) and an end cap, however long the line.
        EXPECT_EQ(triangulate(), first - 32) << n;
    }
}

TEST_F(PenTest, TheEraserWipesWhatThePenDrewInEveryDirection) {
    struct Case {
        const char* name;
        Point from, to;
    } cases[] = {
        {"up", {300, 100}, {300, 500}},       {"down", {300, 500}, {300, 100}},
        {"right", {100, 300}, {500, 300}},    {"left", {500, 300}, {100, 300}},
        {"diagonal", {100, 100}, {500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->clear(0, 0, 0, 0);
        RefPtr<DrawLineNode> eraser = DrawLineNode::create();
        eraser->setColor(Color4F(0, 0, 0, 0));
        // With blending off, the transparent colour replaces the pixels below; blended normally,
        // it would leave the ink as it was.
        eraser->setBlendFunc(BlendFunc::DISABLE);
        // The pen is shared by the cases, so points kept from the last direction would join onto
        // this one.
        pen->removePoints();
        for (int i = 0; i <= 20; ++i) {
            const Point p = c.from + (c.to - c.from) * (i / 20.f);
            pen->addPoint(p, 30);
            eraser->addPoint(p, 30);
        }
        drawInto(pen);
        // Without ink here, the zero after the eraser would prove nothing.
        EXPECT_GT(ink(), 10000);
        drawInto(eraser);
        EXPECT_EQ(ink(), 0);
    }
}
