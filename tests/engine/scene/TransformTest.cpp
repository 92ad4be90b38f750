/*
 * Checks how points map between a node's own space and the world, through position, anchor, scale,
 * rotation, parents and an additional transform. World y grows upwards and positive rotation is
 * clockwise. Conversions are tested in both directions where a case has an inverse to check, and
 * points are compared with a tolerance of 0.001 because float rotation is not exact.
 */
#include <cmath>

#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "tests/support/CoreFixture.h"

namespace engine {
namespace {

using Transform = testing::CoreFixture;

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

// `nodePoint` and `worldPoint` name the same spot in the two spaces, so one row serves both
// directions.
struct Case {
    const char* what;
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    bool ignoreAnchor;
    Vec2 nodePoint, worldPoint;
};

TEST_F(Transform, ConvertsBetweenWorldAndNodeSpace) {
    // In the scaled row, (40, 20) lies (20, 10) from the centre; times 2 and 3 that is (40, 30),
    // added to (100, 50). In the last row the centre sits at (120, 60), and the half turn takes
    // (0, 0) to (140, 70).
    const Case cases[] = {
        {"plain offset", {100, 50}, {0, 0}, {40, 20}, 1, 1, 0, false, {5, 5}, {105, 55}},
        {"centre anchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, false, {20, 10}, {100, 50}},
        {"scaled about the anchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 3, 0, false, {40, 20}, {140, 80}},
        // Clockwise: the node's +x axis points down the screen after 90 degrees.
        {"rotated clockwise", {100, 50}, {0, 0}, {40, 20}, 1, 1, 90, false, {10, 0}, {100, 40}},
        {"rotated about the centre", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 180, false, {40, 20}, {80, 40}},
        {"anchor ignored for position", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, true, {0, 0}, {100, 50}},
        {"ignored anchor still centres the turn",
         {100, 50},
         {0.5f, 0.5f},
         {40, 20},
         1,
         1,
         180,
         true,
         {0, 0},
         {140, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectNear(node->convertToWorldSpace(c.nodePoint), c.worldPoint);
        expectNear(node->convertToNodeSpace(c.worldPoint), c.nodePoint);
    }
}

TEST_F(Transform, ParentTransformsComposeDownTheTree) {
    Node* parent = Node::create();
    parent->setPosition(200, 100);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 10);
    child->setRotation(-90);  // counter-clockwise: the child's +x points up
    parent->addChild(child);
    // Turned, (5, 0) becomes (0, 5); the child's position makes it (10, 15); the parent doubles it
    // to (20, 30) and shifts it to (220, 130).
    expectNear(child->convertToWorldSpace({5, 0}), {220, 130});
    expectNear(child->convertToNodeSpace({220, 130}), {5, 0});
}

TEST_F(Transform, AdditionalTransformIsAppliedInTheParentsSpaceAfterTheNodesOwn) {
    Node* node = Node::create();
    node->setContentSize({10, 10});
    node->setPosition(100, 0);
    AffineTransform doubleX = AffineTransform::scale(2, 1);
    node->setAdditionalTransform(&doubleX);
    // The node's own offset comes first: x = 100 + 10 = 110, then doubled to 220. In the other
    // order it would be 120.
    expectNear(node->convertToWorldSpace({10, 10}), {220, 10});
    EXPECT_EQ(node->getBoundingBox(), Rect(200, 0, 20, 10));
    node->setAdditionalTransform(nullptr);
    EXPECT_FALSE(node->hasAdditionalTransform());
    EXPECT_EQ(node->getBoundingBox(), Rect(100, 0, 10, 10));
}

TEST_F(Transform, LayersCoverTheWindowFromTheirPosition) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(1024, 768));
    layer->setPosition(10, 20);
    EXPECT_EQ(layer->getBoundingBox(), Rect(10, 20, 1024, 768));
    layer->setScale(0.5f);  // shrinks towards its centre
    // The centre is (512, 384) from the corner; at half scale the corner moves half that way, by
    // (256, 192).
    expectNear(layer->convertToWorldSpace({0, 0}), {10 + 256, 20 + 192});
}

}  // namespace
}  // namespace engine
