// The SDL back end in a real (dummy-driver) window: a window resized after start shows the same
// canvas scaled to fit and centred, and a window of the canvas's size is drawn into directly.
// The window's pixels are read back from its surface, which only SDL's dummy driver keeps as drawn
// (the offscreen driver and a display's window read back blank): the test chooses that driver
// itself, so it holds whatever SDL_VIDEODRIVER the program was started with.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/render/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::colorNear;

namespace {

class SdlWindowLetterboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Another part of this program holding SDL's video open with another driver keeps it.
        if (SDL_WasInit(SDL_INIT_VIDEO) && std::strcmp(SDL_GetCurrentVideoDriver(), "dummy") != 0)
            GTEST_SKIP() << "SDL video is already open with the " << SDL_GetCurrentVideoDriver()
                         << " driver, whose window pixels cannot be read back";
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        renderer = SdlRenderer::createWindowed("letterbox", 640, 480);
        if (!renderer) GTEST_SKIP() << "no window can be made here (SDL video: " << SDL_GetError() << ")";
    }
    void TearDown() override {
        renderer.reset();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    // Resizes the window as a user would and tells the renderer, as the desktop host does.
    void resize(int w, int h) {
        SDL_SetWindowSize(renderer->getWindow(), w, h);
        SDL_PumpEvents();
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer->getSdlRenderer(), &pw, &ph);
        renderer->setWindowSize(Size(float(pw), float(ph)));
    }
    // A red canvas with a green 100 x 100 square at its lower-left corner; the presented window.
    Image* frame() {
        Image* shown = nullptr;
        renderer->captureNextFrame([&](Image* image) {
            shown = image;
            if (image) image->retain();
        });
        renderer->beginFrame(Color4B(255, 0, 0, 255));
        renderer->drawSolidRect(Rect(0, 0, 100, 100), AffineTransform::IDENTITY, Color4B(0, 255, 0, 255),
                                BlendFunc::DISABLE);
        renderer->endFrame();
        if (shown) shown->autorelease();
        return shown;
    }

    std::unique_ptr<SdlRenderer> renderer;
};

TEST_F(SdlWindowLetterboxTest, ResizedWindowShowsTheSameCanvasScaledAndCentred) {
    EXPECT_EQ(renderer->getOutputSize(), Size(640, 480));
    Image* same = frame();
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->getWidth(), 640);
    EXPECT_TRUE(colorNear(same->getPixel(50, 430), Color4B(0, 255, 0, 255), 0));

    resize(1280, 480);  // wider: bands left and right, canvas unscaled at x 320..960
    EXPECT_EQ(renderer->getOutputSize(), Size(640, 480));
    Image* wide = frame();
    ASSERT_NE(wide, nullptr);
    ASSERT_EQ(wide->getWidth(), 1280);
    EXPECT_TRUE(colorNear(wide->getPixel(100, 240), renderer->marginColor, 0));
    EXPECT_TRUE(colorNear(wide->getPixel(1200, 240), renderer->marginColor, 0));
    EXPECT_TRUE(colorNear(wide->getPixel(640, 240), Color4B(255, 0, 0, 255), 2));
    EXPECT_TRUE(colorNear(wide->getPixel(370, 430), Color4B(0, 255, 0, 255), 2));

    resize(320, 480);  // portrait and smaller: scaled by a half, rows 120..359
    Image* tall = frame();
    ASSERT_NE(tall, nullptr);
    ASSERT_EQ(tall->getHeight(), 480);
    EXPECT_TRUE(colorNear(tall->getPixel(160, 100), renderer->marginColor, 0));
    EXPECT_TRUE(colorNear(tall->getPixel(160, 400), renderer->marginColor, 0));
    EXPECT_TRUE(colorNear(tall->getPixel(20, 340), Color4B(0, 255, 0, 255), 2));
    EXPECT_TRUE(colorNear(tall->getPixel(160, 300), Color4B(255, 0, 0, 255), 2));
}

}  // namespace
