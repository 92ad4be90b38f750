/*
 * Checks the helpers that fit a node to the window and the two card flips, on a headless 1024 x
 * 768 window. The fitting helpers act at once, so their tests read scale, position and size
 * straight after the call. The flips are actions: the node has to be in the running scene, and the
 * tests move time on by hand with step() and look at the node between steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/common/NodeUtil.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

using NodeUtilTest = HeadlessTest;  // 1024 x 768

TEST_F(NodeUtilTest, FitWinStretchesWithoutKeepingTheAspect) {
    Node* picture = Node::create();
    picture->setContentSize(Size(100, 50));
    setNodeFitWin(picture);
    // 1024 / 100 = 10.24 across and 768 / 50 = 15.36 up: each axis has its own factor.
    EXPECT_FLOAT_EQ(picture->getScaleX(), 10.24f);
    EXPECT_FLOAT_EQ(picture->getScaleY(), 15.36f);
    // The content size becomes the window's as well, although the scale was worked out from the
    // old size.
    EXPECT_EQ(picture->getContentSize(), Size(1024, 768));

    Node* empty = Node::create();
    empty->setContentSize(Size(0, 50));
    setNodeFitWin(empty);
    // One zero side is enough to leave both scales alone, while the content size is still set.
    EXPECT_EQ(empty->getScaleX(), 1);
    EXPECT_EQ(empty->getScaleY(), 1);
    EXPECT_EQ(empty->getContentSize(), Size(1024, 768));
    setNodeFitWin(nullptr);
}

TEST_F(NodeUtilTest, CoverWinKeepsTheAspectFillsTheWindowAndCentresTheCut) {
    struct Case {
        Size picture;
        float scale;
        Vec2 position;
    };
    // The window is 1024 x 768: a picture of its shape fills it exactly.
    const Case cases[] = {
        {{2048, 1536}, 0.5f, {0, 0}},
        {{1920, 1080}, 768.0f / 1080, {std::floor((1024 - 1920 * (768.0f / 1080)) / 2), 0}},  // sides cut
        {{1000, 1000}, 1.024f, {0, std::floor((768 - 1024.0f) / 2)}},  // top and bottom cut
    };
    // The larger of 1024 / width and 768 / height wins. For 1920 x 1080 that is 0.711 over 0.533:
    // the picture becomes 1365.3 wide, and half the excess, -170.67, is floored to x = -171. For
    // 1000 x 1000 it is 1.024, which gives y = (768 - 1024) / 2 = -128.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width);
        Node* picture = Node::create();
        picture->setContentSize(c.picture);
        setNodeCoverWin(picture);
        EXPECT_FLOAT_EQ(picture->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(picture->getScaleY(), c.scale);
        EXPECT_EQ(picture->getPosition(), c.position);
        const Rect box = picture->getBoundingBox();
        EXPECT_LE(box.getMinX(), 0);
        EXPECT_LE(box.getMinY(), 0);
        // The small tolerance takes up float rounding in scale times size.
        EXPECT_GE(box.getMaxX(), 1024 - 0.01f);
        EXPECT_GE(box.getMaxY(), 768 - 0.01f);
    }
    Node* empty = Node::create();
    setNodeCoverWin(empty);
    EXPECT_EQ(empty->getScaleX(), 1);
    setNodeCoverWin(nullptr);
}

struct FlipCase {
    const char* name;
    void (*flip)(Node*, float, std::function<void()>);
    bool narrowsWidth;  // X flips turn about the vertical axis
};

TEST_F(NodeUtilTest, CardFlipsTurnEdgeOnAndBackThenCallBack) {
    const FlipCase cases[] = {{"x", &runActionFlipX, true}, {"y", &runActionFlipY, false}};
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* scene = Scene::create();
        Node* card = Node::create();
        card->setContentSize(Size(100, 100));
        scene->addChild(card);
        headless().run(scene);
        int calls = 0;
        c.flip(card, 1.0f, [&] { ++calls; });

        auto squeeze = [&] {
            // The flip is read from the additional transform, not from the node's scale. (a, b) is
            // where the unit x vector lands and (c, d) the unit y vector, so their lengths are the
            // factors for width and height.
            const AffineTransform& t = card->getAdditionalTransform();
            return c.narrowsWidth ? std::hypot(t.a, t.b) : std::hypot(t.c, t.d);
        };
        headless().step(0.25f);
        // A quarter of the one-second flip is 45 degrees, so the card looks cos 45 = 0.71 of its
        // full width or height.
        EXPECT_NEAR(squeeze(), std::cos(45 * M_PI / 180), 0.08);
        headless().step(0.25f);
        EXPECT_NEAR(squeeze(), 0, 0.08);  // edge-on halfway
        headless().step(0.25f);
        EXPECT_NEAR(squeeze(), std::cos(45 * M_PI / 180), 0.08);
        EXPECT_EQ(calls, 0);
        // The steps now add up to 1.05 seconds, just past the end, which is when the callback is
        // due.
        headless().step(0.3f);
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(squeeze(), 1, 1e-3);
        // Another second shows that the callback does not come again.
        headless().step(1.0f);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(NodeUtilTest, FlipWithoutCallback) {
    Scene* scene = Scene::create();
    Node* card = Node::create();
    scene->addChild(card);
    headless().run(scene);
    runActionFlipX(card, 0.3f, nullptr);
    headless().step(0.5f);
    // 0.5 seconds outlast the 0.3 of the flip, so the action has ended and been removed even with
    // no callback to run.
    EXPECT_EQ(card->getNumberOfRunningActions(), 0u);
}

}  // namespace
