// The desktop host driven as SDL would drive it, headless: window size changes while a lesson is
// open, the mouse as a finger through the letterbox, the wheel on the character grid, and the
// default window size.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "Classes/scene/game/WriteEndViewController.h"
#include "desktop/DesktopApp.h"
#include "desktop/MouseWheel.h"
#include "desktop/WindowSize.h"
#include "engine/base/Array.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackends.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlBackends.h"
#include "engine/scene/Director.h"
#include "engine/scene/FindNode.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/TempDir.h"

using namespace engine;
using lianzi::desktop::DesktopApp;
using lianzi::test::colorNear;
namespace fs = std::filesystem;

namespace {

template <typename T>
T* findInScene() {
    return findInRunningScene<T>();
}

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        root = folder.path();
        lianzi::desktop::Options options;
        options.headless = true;
        options.width = 1024;
        options.height = 768;
        options.sizeGiven = true;
        options.dataDir = root + "/data";
        options.cacheDir = root + "/cache";
        options.server = "http://127.0.0.1:1";  // refuses at once: no network
        app = std::make_unique<DesktopApp>(options);
        ASSERT_TRUE(app->start());
        ASSERT_TRUE(waitFor([] { return findInScene<MenuViewController>() != nullptr; }));
    }
    void TearDown() override {
        if (app) app->stop();
        app.reset();
    }

    // Frames as the window loop runs them: the host's events, then one step of 1/60 s.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            app->pumpEvents();
            Director::getInstance()->step(1.0f / 60);
        }
    }
    bool waitFor(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) frames(1);
        return done();
    }

    void push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void resizeWindow(int w, int h) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = w;
        e.window.data2 = h;
        push(e);
        frames(2);
    }
    // SDL's window coordinates (y down) of a canvas point.
    static SDL_Point onWindow(const Vec2& canvasPoint) {
        const CanvasFit fit = Director::getInstance()->getCanvasFit();
        const Vec2 w = fit.toWindow(canvasPoint);
        return SDL_Point{int(std::lround(w.x)), int(std::lround(fit.window.height - w.y))};
    }
    void mouse(Uint32 type, const Vec2& canvasPoint) {
        const SDL_Point p = onWindow(canvasPoint);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = p.x;
            e.motion.y = p.y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = p.x;
            e.button.y = p.y;
        }
        push(e);
        frames(1);
    }
    void wheel(const Vec2& canvasPoint, float notches) {
        const SDL_Point p = onWindow(canvasPoint);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = int(notches);
        e.wheel.preciseY = notches;
        e.wheel.mouseX = p.x;
        e.wheel.mouseY = p.y;
        push(e);
        frames(1);
    }
    // The lesson's current stroke traced with the mouse through its markers' centres.
    void traceWithTheMouse(UIViewWorld* guide) {
        const std::vector<StrokeChecker::Marker> markers = guide->currentMarkers();
        ASSERT_FALSE(markers.empty());
        mouse(SDL_MOUSEBUTTONDOWN, markers.front().centre);
        for (size_t i = 0; i + 1 < markers.size(); ++i) {
            const Vec2 a = markers[i].centre, b = markers[i + 1].centre;
            const int n = std::max(1, int(a.distance(b) / 8));
            for (int s = 1; s <= n; ++s) mouse(SDL_MOUSEMOTION, a + (b - a) * (float(s) / n));
        }
        mouse(SDL_MOUSEBUTTONUP, markers.back().centre);
        frames(2);
    }

    TempDir folder;
    std::string root;
    std::unique_ptr<DesktopApp> app;
};

TEST_F(DesktopHostTest, ResizingWhileALessonIsOpenKeepsItWholeAndTheMarkersOnTheModel) {
    Director* director = Director::getInstance();
    director->replaceScene(GameViewController::sceneWithLevel(2));
    ASSERT_TRUE(waitFor([] { return findInScene<UIViewXuehanzi>() != nullptr; }));
    frames(30);
    UIViewXuehanzi* lesson = findInScene<UIViewXuehanzi>();
    Scene* scene = director->getRunningScene();
    PicInfo* word = lesson->getWord();
    ASSERT_NE(word, nullptr);
    const Rect sheet = lesson->getSheetRect();
    const int strokes = int(word->strokeCount());
    ASSERT_GE(strokes, 3);

    // Larger, wider than 16:9 (bands left and right), then smaller and portrait (bands above and
    // below): one stroke written with the mouse at each.
    const Size sizes[] = {{1600, 1200}, {2400, 1000}, {600, 900}};
    for (int k = 0; k < 3; ++k) {
        const Size size = sizes[k];
        SCOPED_TRACE(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        resizeWindow(int(size.width), int(size.height));
        EXPECT_EQ(director->getFrameSize(), size);
        // The same scene and lesson, laid out as before on the same canvas.
        EXPECT_EQ(director->getRunningScene(), scene);
        EXPECT_EQ(lesson->getWord(), word);
        EXPECT_EQ(director->getWinSize(), Size(1024, 768));
        EXPECT_EQ(lesson->getSheetRect(), sheet);
        EXPECT_EQ(lesson->getGuideView()->getCurrent(), k);
        // The sheet stands whole inside the window.
        const CanvasFit fit = director->getCanvasFit();
        const Rect onWindow = fit.toWindow(sheet);
        EXPECT_GE(onWindow.getMinX(), 0);
        EXPECT_GE(onWindow.getMinY(), 0);
        EXPECT_LE(onWindow.getMaxX(), size.width);
        EXPECT_LE(onWindow.getMaxY(), size.height);
        // What the window shows at each guide marker is the canvas at that marker: markers and
        // model go through the one fit that the mouse goes through too.
        Image* window = director->getRenderer()->readWindowPixels();
        Image* canvas = director->getRenderer()->readPixels(Rect(0, 0, 1024, 768));
        ASSERT_NE(window, nullptr);
        ASSERT_NE(canvas, nullptr);
        ASSERT_EQ(window->getWidth(), int(size.width));
        for (const StrokeChecker::Marker& marker : lesson->getGuideView()->currentMarkers()) {
            const SDL_Point p = this->onWindow(marker.centre);
            const Color4B shown = window->getPixel(p.x, p.y);
            const Color4B drawn = canvas->getPixel(int(marker.centre.x), 767 - int(marker.centre.y));
            EXPECT_TRUE(colorNear(shown, drawn, 48))
                << "marker at " << marker.centre.x << "," << marker.centre.y;
        }
        traceWithTheMouse(lesson->getGuideView());
        if (k + 1 < strokes)
            EXPECT_EQ(lesson->getGuideView()->getCurrent(), k + 1)
                << "the stroke written with the mouse was rejected";
    }
    if (strokes == 3) EXPECT_NE(findInScene<WriteEndViewController>(), nullptr);
}

TEST_F(DesktopHostTest, WheelScrollsTheGridUnderThePointerAlsoInALetterboxedWindow) {
    Director::getInstance()->replaceScene(GuankaViewController::scene());
    ASSERT_TRUE(waitFor([] { return findInScene<GuankaViewController>() != nullptr; }));
    frames(10);
    ScrollView* surface = findInScene<ScrollView>();
    ASSERT_NE(surface, nullptr);
    surface->setContentOffset(Vec2(0, 0));
    const Vec2 middle(512, 384);
    // Towards the user: further along the path, as a drag to the left would go.
    wheel(middle, -1);
    const float step = surface->getViewSize().width * lianzi::desktop::kWheelStepShare;
    EXPECT_NEAR(surface->getContentOffset().x, -step, 0.5f);
    resizeWindow(768, 1024);
    wheel(middle, -2);
    EXPECT_NEAR(surface->getContentOffset().x, -3 * step, 0.5f);
    // Back past the start: it stops at the first page.
    wheel(middle, 5);
    EXPECT_EQ(surface->getContentOffset().x, 0);
    // Over the letterbox margin there is nothing to scroll.
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = -1;
    e.wheel.mouseX = 384;
    e.wheel.mouseY = 20;
    push(e);
    frames(1);
    EXPECT_EQ(surface->getContentOffset().x, 0);
}

// A real window on SDL's dummy video driver (a 1024 x 768 desktop): its default size, and F11.
TEST(DesktopWindow, OpensAtTheDefaultSizeAndF11TogglesFullscreen) {
    TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string root = folder.path();
    lianzi::desktop::Options options;
    options.dataDir = root + "/data";
    options.cacheDir = root + "/cache";
    options.server = "http://127.0.0.1:1";
    DesktopApp app(options);
    if (!app.start()) GTEST_SKIP() << "no window can be made here";
    SDL_Window* window = sdlWindowOf(Director::getInstance()->getRenderer());
    ASSERT_NE(window, nullptr);
    SDL_Rect desktop{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &desktop), 0);
    const Size expected = lianzi::desktop::defaultWindowSize(desktop.w, desktop.h);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(Size(float(w), float(h)), expected);
    EXPECT_EQ(Director::getInstance()->getWinSize(), expected);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);

    auto pressF11 = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&e);
        app.pumpEvents();
        Director::getInstance()->step(1.0f / 60);
        app.pumpEvents();  // the size change the switch brings
    };
    pressF11();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    pressF11();
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The app's canvas never changed.
    EXPECT_EQ(Director::getInstance()->getWinSize(), expected);

    // Whatever a window manager does (or fails to do) with the size, each F11 leaves the canvas
    // fitted to the window as it is, and the second gives the window back its own size, without
    // waiting for a size event that may never come.
    auto pressF11WithoutWindowEvents = [&] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&e);
        app.pumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
    };
    struct Case {
        const char* name;
        bool fullscreen;  // after the press
        bool meddle;      // something then forces a foreign size on the window
    };
    const Case cases[] = {
        {"into fullscreen", true, false},
        {"out of it", false, false},
        {"into fullscreen, then left at a foreign size", true, true},
        {"out of that", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pressF11WithoutWindowEvents();
        EXPECT_EQ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, c.fullscreen);
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(window), &pw, &ph);
        EXPECT_EQ(Director::getInstance()->getFrameSize(), Size(float(pw), float(ph)));
        if (!c.fullscreen) {
            SDL_GetWindowSize(window, &w, &h);
            EXPECT_EQ(Size(float(w), float(h)), expected);
        }
        if (c.meddle) SDL_SetWindowSize(window, 500, 400);
    }
    EXPECT_EQ(Director::getInstance()->getWinSize(), expected);
    app.stop();
}

TEST(DefaultWindowSize, LargestFourThirdsWindowInNinetyPercentOfTheDesktop) {
    struct Case {
        int desktopWidth, desktopHeight;
        Size window;
    };
    const Case cases[] = {
        {1920, 1080, {1296, 972}},                              // 90 %: 1728 x 972, cut to 4:3 by the height
        {2560, 1440, {1728, 1296}}, {1280, 1024, {1152, 864}},  // cut by the width
        {1366, 768, {920, 690}},    {0, 0, {1024, 768}},        // desktop unknown
        {300, 200, {1024, 768}},                                // too small for the app
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight));
        const Size size = lianzi::desktop::defaultWindowSize(c.desktopWidth, c.desktopHeight);
        EXPECT_EQ(size, c.window);
        EXPECT_EQ(int(size.width) * 3, int(size.height) * 4);
    }
}

}  // namespace
