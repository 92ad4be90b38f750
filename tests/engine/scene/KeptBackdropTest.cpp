// A modal panel's dimming layer that keeps the dimmed screen under it: once kept, every frame must
// be exactly what drawing the screen and the dimming anew gives (tolerance 0, alpha too), the screen
// under it must not be drawn any more, and a back end that cannot keep the window only dims.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/KeptWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeptBackdrop.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/RecordingRenderer.h"

using namespace engine;

namespace {

// A picture with every alpha value, so that blends and copies of the window show any difference.
Texture2D* rampTexture(int w, int h) {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(size_t(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(x * 3);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = static_cast<unsigned char>(x + y);
            p[3] = static_cast<unsigned char>((x * 7 + y * 11) & 255);
        }
    Image* image = Image::create();
    image->initWithRawData(px.data(), w, h);
    return Texture2D::createWithImage(image);
}

// Counts its draws: stands for the screen under the panel.
class CountingNode : public Node {
public:
    static CountingNode* create() {
        auto* n = new CountingNode();
        n->init();
        n->autorelease();
        return n;
    }
    void draw(Renderer&, const AffineTransform&, uint8_t) override { ++draws; }
    int draws = 0;
};

// A panel as the app's reward is one: the kept backdrop first, then what moves over it.
class Panel : public Node {
public:
    static Panel* create(bool keep, const Size& win) {
        auto* p = new Panel();
        p->init();
        p->autorelease();
        p->setContentSize(win);
        const Color4B dim(27, 28, 30, 153);
        if (keep) {
            p->backdrop = KeptBackdrop::create(dim, win.width, win.height);
            p->addChild(p->backdrop);
        } else {
            p->addChild(LayerColor::create(dim, win.width, win.height));
        }
        return p;
    }
    bool coversWindow() const override { return backdrop && backdrop->isKept(); }
    KeptBackdrop* backdrop = nullptr;
};

// The screen: a full-window opaque layer, a translucent picture scaled over it, a translucent layer.
Node* screen(const Size& win) {
    Node* root = Node::create();
    root->addChild(LayerColor::create(Color4B(90, 140, 200, 255), win.width, win.height));
    Sprite* ramp = Sprite::createWithTexture(rampTexture(101, 67));
    ramp->setAnchorPoint(Vec2(0, 0));
    ramp->setPosition(Vec2(win.width * 0.1f, win.height * 0.2f));
    ramp->setScale(win.width / 300);
    root->addChild(ramp);
    root->addChild(LayerColor::create(Color4B(250, 30, 10, 77), win.width * 0.5f, win.height * 0.5f));
    return root;
}

struct WindowCase {
    int width, height;
};

class KeptBackdropPixels : public lianzi::test::HeadlessTest,
                           public ::testing::WithParamInterface<WindowCase> {
protected:
    Size windowSize() const override { return Size(float(GetParam().width), float(GetParam().height)); }

    // Frames of the screen under a panel with a sprite moving over it, kept or dimmed anew.
    std::vector<std::vector<unsigned char>> frames(bool keep, int count) {
        const Size win = headless().winSize();
        Scene* scene = Scene::create();
        scene->addChild(screen(win));
        Panel* panel = Panel::create(keep, win);
        Sprite* moving = Sprite::createWithTexture(rampTexture(40, 30));
        moving->setAnchorPoint(Vec2(0, 0));
        panel->addChild(moving);
        scene->addChild(panel);
        headless().run(scene);
        std::vector<std::vector<unsigned char>> out;
        for (int i = 0; i < count; ++i) {
            moving->setPosition(Vec2(10.0f + 23 * i, 20.0f + 7 * i));
            headless().step();
            Image* shot = headless().capture();
            out.emplace_back(shot->getData(), shot->getData() + shot->getDataLen());
            if (keep) kept.push_back(panel->backdrop->isKept());
        }
        return out;
    }
    std::vector<bool> kept;
};

TEST_P(KeptBackdropPixels, EveryFrameOnceKeptIsTheLiveDrawingExactly) {
    const int count = KeptBackdrop::kKeepFrames + 4;
    const auto live = frames(false, count);
    const auto withKept = frames(true, count);
    ASSERT_EQ(kept.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // run() draws the first keeping frame: kept at the end of the last one, not before.
        EXPECT_EQ(kept[size_t(i)], i >= KeptBackdrop::kKeepFrames - 2);
        ASSERT_EQ(live[size_t(i)].size(), withKept[size_t(i)].size());
        EXPECT_TRUE(live[size_t(i)] == withKept[size_t(i)]) << "pixels differ (tolerance 0)";
    }
}

// The window sizes the app is drawn at.
INSTANTIATE_TEST_SUITE_P(AppWindows, KeptBackdropPixels,
                         ::testing::Values(WindowCase{2048, 1536}, WindowCase{1024, 768},
                                           WindowCase{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

class KeptBackdropScene : public lianzi::test::HeadlessTest {};

TEST_F(KeptBackdropScene, WhatLiesUnderAKeptBackdropIsNotDrawnUntilThePanelGoes) {
    const Size win = headless().winSize();
    Scene* scene = Scene::create();
    CountingNode* under = CountingNode::create();
    scene->addChild(under);
    Panel* panel = Panel::create(true, win);
    CountingNode* over = CountingNode::create();
    panel->addChild(over);
    scene->addChild(panel);
    headless().run(scene);
    headless().frames(KeptBackdrop::kKeepFrames + 5);
    // run() draws a frame of its own: the keeping frames are those up to the kept picture.
    EXPECT_EQ(under->draws, KeptBackdrop::kKeepFrames);
    EXPECT_EQ(over->draws, KeptBackdrop::kKeepFrames + 6);
    panel->removeFromParent();
    headless().frames(2);
    EXPECT_EQ(under->draws, KeptBackdrop::kKeepFrames + 2);
}

TEST_F(KeptBackdropScene, KeptRowsComeBackAsTheyWereAndOnlyWhereTheBackEndCan) {
    Renderer& r = *headless().renderer();
    const Size win = headless().winSize();
    Texture2D* ramp = rampTexture(64, 64);
    Texture2D* target = r.createRenderTarget(32, 32);
    KeptWindow kept;
    r.beginFrame(Color4B(1, 2, 3, 4));
    r.drawTexture(ramp, Rect(0, 0, 64, 64), win, AffineTransform::IDENTITY, Color4B::WHITE, BlendFunc{});
    // Inside a render target there is no window to keep.
    r.pushTarget(target);
    EXPECT_FALSE(r.keepWindowRows(kept, 10));
    r.popTarget();
    // In three bands; not drawable before the last.
    const int band = int(win.height) / 3 + 1;
    ASSERT_TRUE(r.keepWindowRows(kept, band));
    EXPECT_FALSE(r.drawKeptWindow(kept));
    ASSERT_TRUE(r.keepWindowRows(kept, band));
    ASSERT_TRUE(r.keepWindowRows(kept, band));
    EXPECT_TRUE(kept.isComplete());
    r.endFrame();
    Image* first = r.readWindowPixels();
    const std::vector<unsigned char> drawn(first->getData(), first->getData() + first->getDataLen());

    r.beginFrame(Color4B(200, 100, 50, 255));
    ASSERT_TRUE(r.drawKeptWindow(kept));
    r.endFrame();
    Image* again = r.readWindowPixels();
    EXPECT_EQ(std::memcmp(again->getData(), drawn.data(), drawn.size()), 0) << "alpha included";

    // Inside a clip only.
    r.beginFrame(Color4B(200, 100, 50, 255));
    r.pushClip(Rect(0, 0, 10, 10));
    ASSERT_TRUE(r.drawKeptWindow(kept));
    r.popClip();
    r.endFrame();
    EXPECT_EQ(headless().pixelAt(5, 5),
              Color4B(drawn[(size_t(win.height - 6) * size_t(win.width) + 5) * 4],
                      drawn[(size_t(win.height - 6) * size_t(win.width) + 5) * 4 + 1],
                      drawn[(size_t(win.height - 6) * size_t(win.width) + 5) * 4 + 2],
                      drawn[(size_t(win.height - 6) * size_t(win.width) + 5) * 4 + 3]));
    EXPECT_EQ(headless().pixelAt(50, 50), Color4B(200, 100, 50, 255));
}

class KeptBackdropNoBackEnd : public engine::testing::CoreFixture {};

TEST_F(KeptBackdropNoBackEnd, ABackEndThatCannotKeepTheWindowGetsTheDimmingEveryFrame) {
    auto owned = std::make_unique<engine::testing::RecordingRenderer>(Size(800, 600));
    engine::testing::RecordingRenderer* recording = owned.get();
    director->setRenderer(std::move(owned));
    Scene* scene = runScene();
    CountingNode* under = CountingNode::create();
    scene->addChild(under);
    Panel* panel = Panel::create(true, Size(800, 600));
    scene->addChild(panel);
    for (int i = 0; i < KeptBackdrop::kKeepFrames + 3; ++i) {
        director->step(1.0f / 60);
        ASSERT_EQ(recording->draws.size(), 1u);
        EXPECT_EQ(recording->draws[0].color(), Color4B(27, 28, 30, 153));
    }
    EXPECT_FALSE(panel->backdrop->isKept());
    EXPECT_EQ(under->draws, KeptBackdrop::kKeepFrames + 3);
}

}  // namespace

namespace {

// A dropped kept picture's buffer serves the next picture of the same size (no pages touched
// anew), and never one of another size (a window that changed size).
TEST(KeptWindowBuffers, ADroppedBufferServesTheNextOfTheSameSizeOnly) {
    constexpr size_t kSmall = 64 * 48 * 4, kLarge = 128 * 96 * 4;
    uint32_t* first = nullptr;
    {
        KeptWindowBuffers::Pixels p = KeptWindowBuffers::allocate(kSmall);
        ASSERT_TRUE(p);
        first = p.get();
    }
    {
        KeptWindowBuffers::Pixels again = KeptWindowBuffers::allocate(kSmall);
        EXPECT_EQ(again.get(), first);
    }
    KeptWindowBuffers::Pixels larger = KeptWindowBuffers::allocate(kLarge);
    ASSERT_TRUE(larger);
    EXPECT_NE(larger.get(), first);
    // Every byte of it is there to be written.
    std::memset(larger.get(), 0x5a, kLarge);
}

}  // namespace
