// The canvas the app lays out on and where it stands in windows of every shape; the offscreen back
// end's picture of the whole window, margins included.
#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/CanvasFit.h"
#include "engine/scene/Director.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::colorNear;

namespace {

struct CanvasCase {
    Size window, canvas;
};

TEST(CanvasFit, CanvasIsTheWindowCutToTheNearestShapeOfItsOrientation) {
    const CanvasCase cases[] = {
        {{2048, 1536}, {2048, 1536}},
        {{1024, 768}, {1024, 768}},
        {{1280, 720}, {1280, 720}},
        {{1366, 768}, {1366, 768}},
        {{1920, 1080}, {1920, 1080}},
        {{800, 600}, {800, 600}},
        {{640, 480}, {640, 480}},
        {{844, 390}, {844, 390}},      // a phone on its side, 19.5:9
        {{2560, 1080}, {2340, 1080}},  // wider than 19.5:9
        {{1000, 1000}, {1000, 750}},   // narrower than 4:3: a square window counts as landscape
        {{768, 1024}, {768, 1024}},    // portrait 3:4
        {{800, 1280}, {800, 1280}},
        {{1080, 1920}, {1080, 1920}},
        {{390, 844}, {390, 844}},      // a phone upright, 9:19.5
        {{900, 1000}, {750, 1000}},    // wider than 3:4
        {{1080, 2560}, {1080, 2340}},  // narrower than 9:19.5
        {{1, 1}, {1, 1}},
        {{0, 0}, {0, 0}},
    };
    for (const CanvasCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.window.width)) + "x" + std::to_string(int(c.window.height)));
        EXPECT_EQ(CanvasFit::canvasFor(c.window), c.canvas);
        const CanvasFit fit = CanvasFit::of(c.canvas, c.window);
        // At its own size the canvas fills the window unscaled.
        EXPECT_EQ(fit.placed.size, c.canvas);
        EXPECT_EQ(fit.isIdentity(), c.window == c.canvas);
    }
}

struct PlacedCase {
    Size canvas, window;
    Rect placed;
};

TEST(CanvasFit, ScaledToFitCentredAndMappedBothWays) {
    const PlacedCase cases[] = {
        {{1024, 768}, {1024, 768}, {0, 0, 1024, 768}},
        {{1024, 768}, {768, 1024}, {0, 224, 768, 576}},     // portrait: bands above and below
        {{1024, 768}, {2048, 1080}, {304, 0, 1440, 1080}},  // wide: bands left and right
        {{1280, 720}, {640, 480}, {0, 60, 640, 360}},
        {{1024, 768}, {2048, 1536}, {0, 0, 2048, 1536}},  // larger: scaled up whole
    };
    for (const PlacedCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.window.width)) + "x" + std::to_string(int(c.window.height)));
        const CanvasFit fit = CanvasFit::of(c.canvas, c.window);
        EXPECT_EQ(fit.placed.origin, c.placed.origin);
        EXPECT_EQ(fit.placed.size, c.placed.size);
        // Corners land on the placed rectangle's corners, and back.
        const Vec2 top = fit.toWindow(Vec2(c.canvas.width, c.canvas.height));
        EXPECT_FLOAT_EQ(top.x, c.placed.getMaxX());
        EXPECT_FLOAT_EQ(top.y, c.placed.getMaxY());
        for (const Vec2 p : {Vec2(0, 0), Vec2(100, 50), Vec2(c.canvas.width - 1, c.canvas.height - 1)}) {
            const Vec2 back = fit.toCanvas(fit.toWindow(p));
            EXPECT_NEAR(back.x, p.x, 1e-3);
            EXPECT_NEAR(back.y, p.y, 1e-3);
        }
    }
}

// A 1024 x 768 canvas shown in a window of another shape.
class LetterboxTest : public lianzi::test::HeadlessTest {
protected:
    Renderer& r() { return *headless().renderer(); }
    // One frame: the canvas red with a green square at its lower-left corner (100 x 100).
    void drawFrame() {
        r().beginFrame(Color4B(255, 0, 0, 255));
        r().drawSolidRect(Rect(0, 0, 100, 100), AffineTransform::IDENTITY, Color4B(0, 255, 0, 255),
                          BlendFunc::DISABLE);
        r().endFrame();
    }
};

TEST_F(LetterboxTest, WindowPictureShowsTheCanvasScaledAndCentredWithPlainMargins) {
    Director* director = headless().director();
    director->setFrameSize(Size(768, 1024));
    EXPECT_EQ(director->getWinSize(), Size(1024, 768));  // the app's canvas does not move
    EXPECT_EQ(director->getFrameSize(), Size(768, 1024));
    drawFrame();
    Image* window = r().readWindowPixels();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getWidth(), 768);
    EXPECT_EQ(window->getHeight(), 1024);
    // Rows top first: the canvas covers rows 224..799 (576 high), scaled by 0.75.
    const Color4B margin = r().marginColor;
    EXPECT_TRUE(colorNear(window->getPixel(384, 100), margin, 0));
    EXPECT_TRUE(colorNear(window->getPixel(384, 900), margin, 0));
    EXPECT_TRUE(colorNear(window->getPixel(384, 500), Color4B(255, 0, 0, 255), 2));
    // The green square: canvas (0..100, 0..100) is window x 0..75, rows 725..799.
    EXPECT_TRUE(colorNear(window->getPixel(30, 770), Color4B(0, 255, 0, 255), 2));
    EXPECT_TRUE(colorNear(window->getPixel(90, 770), Color4B(255, 0, 0, 255), 2));
    // The canvas itself is read as before.
    EXPECT_EQ(r().readPixels(Rect(0, 0, 1024, 768))->getWidth(), 1024);
    // A point of the window maps to the canvas point drawn there.
    const Vec2 p = director->convertWindowToCanvas(Vec2(30, 1024 - 770));
    EXPECT_NEAR(p.x, 40, 1);
    EXPECT_NEAR(p.y, 40, 1.5);
}

TEST_F(LetterboxTest, WindowOfTheCanvasSizeIsTheCanvasPixelForPixel) {
    drawFrame();
    Image* window = r().readWindowPixels();
    Image* canvas = r().readPixels(Rect(0, 0, 1024, 768));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(window->getDataLen(), canvas->getDataLen());
    EXPECT_EQ(0, memcmp(window->getData(), canvas->getData(), canvas->getDataLen()));
    // Nonsense sizes from a host leave the window as it was.
    headless().director()->setFrameSize(Size(0, -5));
    EXPECT_EQ(headless().director()->getFrameSize(), Size(1024, 768));
}

}  // namespace
