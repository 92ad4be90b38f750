// Render textures: pixels kept between frames, placement, PNG saving (blocking and on a worker).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/DrawTrianglesNode.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::colorNear;

namespace {

// Each test gets a fresh scene already running in a headless window, so a node added to it is
// drawn by the next step and can be checked with pixelAt, whose origin is the bottom-left.
class RenderTextureTest : public lianzi::test::HeadlessTest {
protected:
    Size windowSize() const override { return Size(1024, 768); }
    void SetUp() override {
        // The base class must be set up first, because the lines below already use headless().
        HeadlessTest::SetUp();
        scene = Scene::create();
        headless().run(scene);
    }
    // A square of `size` at `at` in the render texture's space.
    static DrawTrianglesNode* square(const Vec2& at, float size, const Color4B& color) {
        // The corners run round from the bottom-left, and the six indices split the square into
        // two triangles. The node is not added to the scene: tests hand it to drawNode between
        // begin and end.
        DrawTrianglesNode* node = DrawTrianglesNode::create();
        node->setTriangles({{at, color},
                            {at + Vec2(size, 0), color},
                            {at + Vec2(size, size), color},
                            {at + Vec2(0, size), color}},
                           {0, 1, 3, 1, 2, 3});
        return node;
    }
    Scene* scene = nullptr;
};

TEST_F(RenderTextureTest, InkDrawnOnceStaysForLaterFramesAtTheSamePlace) {
    RenderTexture* rt = RenderTexture::create(1024, 768);
    ASSERT_NE(rt, nullptr);
    rt->setPosition(100, 50);
    scene->addChild(rt);
    rt->begin();
    // The ink covers x 10 to 40 and y 20 to 50 of the texture, so (25, 35) is its middle, (5, 35)
    // lies to its left and (25, 15) below it. It is drawn once, before the first frame, so
    // whatever shows later was kept by the texture.
    rt->drawNode(square(Vec2(10, 20), 30, Color4B(0, 0, 255, 255)));
    rt->end();
    headless().step(1.0f);  // 60 frames
    // Texture pixel (x, y) from the bottom-left shows at local (x, y).
    EXPECT_TRUE(colorNear(headless().pixelAt(100 + 25, 50 + 35), Color4B(0, 0, 255, 255), 0));
    EXPECT_TRUE(colorNear(headless().pixelAt(100 + 5, 50 + 35), Color4B(0, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(headless().pixelAt(100 + 25, 50 + 15), Color4B(0, 0, 0, 255), 0));
}

TEST_F(RenderTextureTest, TheWipingBlendClearsInkAndTheNormalOneKeepsIt) {
    RenderTexture* rt = RenderTexture::create(200, 200);
    rt->setAnchorPoint(Vec2(0, 0));
    // The white layer is added before the texture and so lies behind it; a wiped spot can then be
    // told from black ink or an empty window.
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    scene->addChild(rt);
    rt->begin();
    rt->drawNode(square(Vec2(0, 0), 100, Color4B(200, 0, 0, 255)));
    DrawTrianglesNode* eraser = square(Vec2(20, 20), 40, Color4B(0, 0, 0, 0));
    // With blending disabled the source replaces what is there, alpha included, so a fully
    // transparent square works as an eraser. The same colour through the normal blend, as in the
    // faint square below, adds nothing.
    eraser->setBlendFunc(BlendFunc::DISABLE);
    rt->drawNode(eraser);
    DrawTrianglesNode* faint = square(Vec2(70, 70), 20, Color4B(0, 0, 0, 0));
    rt->drawNode(faint);  // transparent with the normal blend: no change
    rt->end();
    headless().step();
    EXPECT_TRUE(colorNear(headless().pixelAt(10, 10), Color4B(200, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(headless().pixelAt(40, 40), Color4B(255, 255, 255, 255), 0));  // wiped: background
    EXPECT_TRUE(colorNear(headless().pixelAt(80, 80), Color4B(200, 0, 0, 255), 0));
    Image* pixels = rt->newImage();
    ASSERT_NE(pixels, nullptr);
    // Image rows count from the top and texture positions from the bottom, so y 40 in a texture
    // 200 high is row 159. Reading the image proves the alpha itself is zero, not merely that
    // white shows through.
    EXPECT_TRUE(colorNear(pixels->getPixel(40, 199 - 40), Color4B(0, 0, 0, 0), 0));
}

TEST_F(RenderTextureTest, ContentSizeLimitsWhatShows) {
    RenderTexture* rt = RenderTexture::create(300, 300);
    rt->clear(0, 1, 0, 1);
    // The texture stays 300 by 300 and wholly green; only 100 by 50 of it may show. The probes at
    // x 150 and y 75 would be green if the limit were ignored on either axis.
    rt->setContentSize(Size(100, 50));
    scene->addChild(rt);
    headless().step();
    EXPECT_TRUE(colorNear(headless().pixelAt(50, 25), Color4B(0, 255, 0, 255), 0));
    EXPECT_TRUE(colorNear(headless().pixelAt(150, 25), Color4B(0, 0, 0, 255), 0));
    EXPECT_TRUE(colorNear(headless().pixelAt(50, 75), Color4B(0, 0, 0, 255), 0));
}

TEST_F(RenderTextureTest, SavesPngsThatReadBackAsDrawn) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(square(Vec2(0, 0), 16, Color4B(10, 200, 30, 255)));
    rt->end();
    // The path lies in the fixture's own data folder, and being absolute it is expected to be used
    // as given, unlike the bare name further down.
    const std::string path = headless().dataDir() + "/sheet.png";
    ASSERT_TRUE(rt->saveToFile(path));
    Image* file = Image::create();
    ASSERT_TRUE(file->initWithImageFile(path));
    EXPECT_EQ(file->getWidth(), 64);
    EXPECT_EQ(file->getHeight(), 32);
    // The square fills the lowest 16 rows, so a point 5 above the bottom of a 32-row picture is
    // row 26. A file saved upside down would be clear here.
    EXPECT_TRUE(colorNear(file->getPixel(5, 31 - 5), Color4B(10, 200, 30, 255), 0));  // bottom-left
    EXPECT_TRUE(colorNear(file->getPixel(40, 5), Color4B(0, 0, 0, 0), 0));

    // Relative names go under the writable folder.
    ASSERT_TRUE(rt->saveToFile("relative.png"));
    EXPECT_TRUE(std::filesystem::exists(headless().dataDir() + "/relative.png"));
}

TEST_F(RenderTextureTest, AsynchronousSaveReportsOnTheMainThreadWithTheFileInPlace) {
    RenderTexture* rt = RenderTexture::create(1024, 768);
    scene->addChild(rt);
    rt->clear(1, 0, 0, 1);
    const std::string path = headless().dataDir() + "/async.png";
    // The callback captures these locals by reference, so it has to run before the test returns;
    // the wait and the step below see to that.
    int calls = 0;
    bool ok = false;
    rt->saveToFileAsync(path, [&](bool success, const std::string& full) {
        ++calls;
        // Whether the file exists is asked inside the callback, so the check holds for the moment
        // of the report and not just for some time afterwards.
        ok = success && full == path && std::filesystem::exists(path);
    });
    EXPECT_EQ(calls, 0);  // never during the call
    // This waits for the worker to finish writing but does not deliver the report. The callback
    // runs in the next step, so code that needs the result must do both, in this order.
    RenderTexture::waitForPendingSaves();
    EXPECT_EQ(calls, 0);  // only in a frame
    headless().step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    // Further frames must not repeat the report.
    headless().step(0.5f);
    EXPECT_EQ(calls, 1);
    Image* file = Image::create();
    ASSERT_TRUE(file->initWithImageFile(path));
    EXPECT_TRUE(colorNear(file->getPixel(500, 400), Color4B(255, 0, 0, 255), 0));

    int failures = 0;
    // The folder does not exist, so writing fails on the worker. The failure must arrive by the
    // same route; a missing report or a false success would leave the count at 0.
    rt->saveToFileAsync(headless().dataDir() + "/missing/dir/x.png",
                        [&](bool success, const std::string&) { failures += success ? 0 : 1; });
    RenderTexture::waitForPendingSaves();
    headless().step();
    EXPECT_EQ(failures, 1);
}

}  // namespace
