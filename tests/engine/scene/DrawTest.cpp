/*
 * Records what a frame sends to the renderer and checks window size, draw order, cascaded opacity
 * and covered area. The drawing tests hang layers under the running scene, call step() and read
 * the recording, which holds the latest frame only.
 */
#include <memory>

#include "engine/scene/LayerColor.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/RecordingRenderer.h"

namespace engine {
namespace {

class Draw : public testing::CoreFixture {
protected:
    // The raw pointer is taken before the move, as the unique_ptr is empty afterwards. The
    // director then owns the recorder and `renderer` only borrows it.
    void SetUp() override {
        CoreFixture::SetUp();
        auto r = std::make_unique<testing::RecordingRenderer>(Size(800, 600));
        renderer = r.get();
        director->setRenderer(std::move(r));
        scene = runScene();
    }
    // A colour layer whose red channel names it in the recording.
    LayerColor* layer(uint8_t id, uint8_t opacity = 255) {
        return LayerColor::create(Color4B(id, 0, 0, opacity), 10, 10);
    }
    std::vector<int> drawnIds() const {
        std::vector<int> ids;
        for (const auto& d : renderer->draws) ids.push_back(d.color().r);
        return ids;
    }

    testing::RecordingRenderer* renderer = nullptr;
    Scene* scene = nullptr;
};

TEST_F(Draw, WindowSizeComesFromTheRenderer) {
    EXPECT_EQ(director->getWinSize(), Size(800, 600));
}

TEST_F(Draw, ChildrenBelowZeroDrawBeforeTheirParentTheRestAfter) {
    LayerColor* parent = layer(1);
    parent->addChild(layer(2), 0);
    parent->addChild(layer(3), -1);
    parent->addChild(layer(4), 5);
    parent->addChild(layer(5), 0);
    scene->addChild(parent);
    director->step(0.016f);
    // Child 3 has z -1 and precedes parent 1; 2 and 5 share z 0 and keep insertion order; 4 has z
    // 5 and ends the list.
    EXPECT_EQ(drawnIds(), (std::vector<int>{3, 1, 2, 5, 4}));
}

TEST_F(Draw, OpacityCascadesAndInvisibleSubtreesAreSkipped) {
    LayerColor* parent = layer(1, 128);
    LayerColor* child = layer(2, 128);
    LayerColor* grandchild = layer(3, 255);
    child->addChild(grandchild);
    parent->addChild(child);
    scene->addChild(parent);
    director->step(0.016f);
    ASSERT_EQ(renderer->draws.size(), 3u);
    EXPECT_EQ(renderer->draws[0].color().a, 128);
    EXPECT_EQ(renderer->draws[1].color().a, 64);  // 128 * 128 / 255, rounded
    EXPECT_EQ(renderer->draws[2].color().a, 64);

    // With cascading off, the grandchild no longer takes on the two 128s above it and shows its
    // own 255.
    child->setCascadeOpacityEnabled(false);
    director->step(0.016f);
    EXPECT_EQ(renderer->draws[2].color().a, 255);

    child->setVisible(false);
    director->step(0.016f);
    EXPECT_EQ(drawnIds(), (std::vector<int>{1}));
}

TEST_F(Draw, ColourLayerCoversItsContentSizeThroughItsTransform) {
    LayerColor* l = LayerColor::create(Color4B(9, 9, 9, 255), 100, 50);
    l->setPosition(10, 20);
    l->setScale(2);  // about its centre: (60, 45) stays put
    scene->addChild(l);
    director->step(0.016f);
    ASSERT_EQ(renderer->draws.size(), 1u);
    // The centre is (10 + 50, 20 + 25) = (60, 45). Doubled to 200 by 100, the layer starts at 60 -
    // 100 = -40 and 45 - 50 = -5.
    EXPECT_EQ(renderer->draws[0].bounds(), Rect(-40, -5, 200, 100));
}

TEST_F(Draw, TransparentColourLayersDrawNothing) {
    scene->addChild(LayerColor::create());
    director->step(0.016f);
    EXPECT_TRUE(renderer->draws.empty());
}

}  // namespace
}  // namespace engine
