// The SDL event pump fed with SDL events, as the browser page and the desktop window set it up: one
// finger or the mouse as touch 0, the window's events as calls to the program.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/input/sdl/SdlEventPump.h"
#include "engine/scene/Director.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

// Builds raw SDL events, queues them with push, and lets one call of pump() drain them into the
// engine. What comes out, whether touches and keys through the dispatcher's listeners or quit,
// background and foreground through the pump's handlers, is written as text into one shared log,
// so a test compares both the events and their order with a list of strings. Nothing reaches the
// log between push and pump, and a test that pumps more than once clears the log in between. The
// frame test counts the director's drawn frames instead.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The default which of 0 plays a real mouse. SDL_TOUCH_MOUSEID marks the mouse events SDL makes up
// from a finger, which the page has to drop and the window has to accept.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event quitEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// Listeners are registered once in SetUp and outlive each pump, so a test may build several pumps,
// with different options, and still read them all from the same log.
class SdlEventPumpTest : public lianzi::test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // SDL's queue belongs to the whole process: an event left in it by an earlier test or by
        // the start-up would be pumped into this test's log.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        auto* touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch* t) {
            note("began", t);
            // Claims the touch, so that its later moves, end or cancellation are reported here
            // too.
            return true;
        };
        touches->onTouchMoved = [this](Touch* t) { note("moved", t); };
        touches->onTouchEnded = [this](Touch* t) { note("ended", t); };
        touches->onTouchCancelled = [this](Touch*) { log.push_back("cancelled"); };
        dispatcher->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k) { log.push_back("key down " + std::to_string(int(k))); };
        keys->onKeyReleased = [this](KeyCode k) { log.push_back("key up " + std::to_string(int(k))); };
        dispatcher->addEventListenerWithFixedPriority(keys, 1);
    }
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        HeadlessTest::TearDown();
    }

    // Locations are logged in canvas points with y up, rounded to whole numbers so that float
    // error in the conversion cannot change the text. A finger at (0.5, 0.25) on the 1024x768
    // canvas has y = 768 * 0.75 and reads "512,576".
    void note(const char* phase, Touch* t) {
        const Vec2 p = t->getLocation();
        log.push_back(std::string(phase) + " " + std::to_string(int(std::lround(p.x))) + "," +
                      std::to_string(int(std::lround(p.y))));
    }
    void push(std::vector<SDL_Event> events) {
        // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. A
        // failed ASSERT leaves this helper but not the calling test, which then goes on to fail on
        // its log as well.
        for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // The browser page's set-up.
    static SdlEventPump::Options page() {
        SdlEventPump::Options options;
        options.fingers = true;
        options.hiddenIsBackground = true;
        return options;
    }
    // The desktop window's.
    static SdlEventPump::Options window() {
        SdlEventPump::Options options;
        options.coalesceMoves = true;
        return options;
    }
    SdlEventPump::Handlers recordingHandlers() {
        SdlEventPump::Handlers handlers;
        handlers.quit = [this] { log.push_back("quit"); };
        handlers.enterBackground = [this] { log.push_back("background"); };
        handlers.enterForeground = [this] { log.push_back("foreground"); };
        return handlers;
    }

    // Listeners and handlers write to the same list, which is how a test can tell that a touch was
    // cancelled before the background call and not after it.
    std::vector<std::string> log;
};

// On the 1024x768 canvas: fingers run 0..1 across it, the page's mouse is in canvas points, y down.
TEST_F(SdlEventPumpTest, OnThePageOneFingerOrTheMouseIsTouchZero) {
    // Mouse y is flipped: 68 down from the top of 768 is 700. Where two pointers compete, the one
    // that went down first keeps the touch, and the other's down, move and up all vanish; in
    // particular, its up must not end the first one's touch.
    const struct {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<std::string> expected;
    } cases[] = {
        {"a finger",
         {finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f),
          finger(SDL_FINGERUP, 7, 0.5f, 0.25f)},
         {"began 256,384", "moved 512,576", "ended 512,576"}},
        {"a second finger while the first is down",
         {finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f),
          finger(SDL_FINGERMOTION, 2, 0.8f, 0.5f), finger(SDL_FINGERUP, 2, 0.8f, 0.5f),
          finger(SDL_FINGERUP, 1, 0.25f, 0.5f)},
         {"began 256,384", "ended 256,384"}},
        {"the mouse SDL makes up from a touch",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 68, SDL_TOUCH_MOUSEID),
          mouseMotion(110, 68, SDL_TOUCH_MOUSEID),
          mouseButton(SDL_MOUSEBUTTONUP, 110, 68, SDL_TOUCH_MOUSEID)},
         {}},
        {"the mouse",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 68), mouseMotion(110, 68),
          mouseButton(SDL_MOUSEBUTTONUP, 110, 68)},
         {"began 100,700", "moved 110,700", "ended 110,700"}},
        {"a finger while the mouse is down",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 68), finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f),
          finger(SDL_FINGERUP, 3, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONUP, 100, 68)},
         {"began 100,700", "ended 100,700"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // A new pump for each case, so that a pointer still held in one case cannot block the
        // next.
        SdlEventPump pump(page(), recordingHandlers());
        push(c.events);
        pump.pump();
        EXPECT_EQ(log, c.expected);
    }
}

// A page whose canvas element is not the canvas's shape (a tablet held upright, a wide window): the
// canvas stands centred in it, and a finger lands where the mouse at the same spot lands.
TEST_F(SdlEventPumpTest, OnThePageFingersAndTheMouseGoThroughTheCanvasFit) {
    // The canvas is scaled to fit and centred. In a 1024x1024 window it leaves bands of 128 above
    // and below, so a quarter down is 256 - 128 = 128 below the canvas top, or y = 640. In a
    // 2048x768 window the side bands are 512 wide, so x = 0.625 * 2048 = 1280 becomes 768.
    const struct {
        const char* what;
        Size window;
        Vec2 finger;  // 0..1 across the window, y down
        std::string expected;
    } cases[] = {
        {"upright: the middle", Size(1024, 1024), Vec2(0.5f, 0.5f), "512,384"},
        {"upright: a quarter down", Size(1024, 1024), Vec2(0.25f, 0.25f), "256,640"},
        {"upright, twice the pixels", Size(2048, 2048), Vec2(0.25f, 0.25f), "256,640"},
        {"wide: the left edge of the canvas", Size(2048, 768), Vec2(0.25f, 0.5f), "0,384"},
        {"wide: three quarters across", Size(2048, 768), Vec2(0.625f, 0.75f), "768,192"},
    };
    Director* director = Director::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        director->setFrameSize(c.window);
        const int mx = int(c.finger.x * c.window.width), my = int(c.finger.y * c.window.height);
        log.clear();
        SdlEventPump pump(page(), recordingHandlers());
        // The finger is lifted before the mouse goes down; otherwise the mouse would be ignored as
        // a second pointer and only one began and ended pair would appear.
        push({finger(SDL_FINGERDOWN, 1, c.finger.x, c.finger.y),
              finger(SDL_FINGERUP, 1, c.finger.x, c.finger.y), mouseButton(SDL_MOUSEBUTTONDOWN, mx, my),
              mouseButton(SDL_MOUSEBUTTONUP, mx, my)});
        pump.pump();
        EXPECT_EQ(log, (std::vector<std::string>{"began " + c.expected, "ended " + c.expected,
                                                 "began " + c.expected, "ended " + c.expected}));
    }
    // The director is a singleton, and the positions in the other tests are worked out for this
    // frame size.
    director->setFrameSize(Size(1024, 768));
}

TEST_F(SdlEventPumpTest, AHiddenPageCancelsTheTouchAndGoesToTheBackgroundOnce) {
    SdlEventPump pump(page(), recordingHandlers());
    // Hidden and minimised arrive together but may call the background handler only once, and
    // likewise shown and restored the foreground one. The motion between them belongs to a touch
    // already cancelled, so it must leave no line.
    push({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), windowEvent(SDL_WINDOWEVENT_HIDDEN),
          windowEvent(SDL_WINDOWEVENT_MINIMIZED), finger(SDL_FINGERMOTION, 1, 0.6f, 0.5f),
          windowEvent(SDL_WINDOWEVENT_SHOWN), windowEvent(SDL_WINDOWEVENT_RESTORED)});
    pump.pump();
    EXPECT_EQ(log, (std::vector<std::string>{"began 512,384", "cancelled", "background", "foreground"}));
}

TEST_F(SdlEventPumpTest, InTheWindowMovesAreCoalescedAndOnlyMinimisingIsBackground) {
    SdlEventPump pump(window(), recordingHandlers());
    // The window ignores fingers (SDL's mouse made from them is the finger there) and a hidden window.
    push({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONDOWN, 10, 8, SDL_TOUCH_MOUSEID),
          mouseMotion(20, 8), mouseMotion(30, 8), mouseMotion(40, 18), windowEvent(SDL_WINDOWEVENT_HIDDEN)});
    pump.pump();
    // Three moves in one pump come out as the last one, (40, 18), with y = 768 - 18 = 750. The
    // button is never released: the second half needs this touch still down, and therefore the
    // same pump.
    EXPECT_EQ(log, (std::vector<std::string>{"began 10,760", "moved 40,750"}));

    log.clear();
    push({mouseMotion(50, 18), windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED),
          quitEvent()});
    pump.pump();
    // A cancelled touch has no use for its held move.
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled", "background", "foreground", "quit"}));
}

// A window uncovered or shown again may have lost its picture: where frames are drawn only on
// change, the next step draws one.
TEST_F(SdlEventPumpTest, AWindowEventAsksForAFrame) {
    SdlEventPump pump(window(), recordingHandlers());
    Director* director = Director::getInstance();
    director->setDrawOnlyWhenChanged(true);
    // Lets the frames still owed from the set-up be drawn, so that the loop starts with nothing
    // left to draw.
    for (int i = 0; i < 3; ++i) director->step(1.0f / 60);
    for (const Uint8 what : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SCOPED_TRACE(int(what));
        unsigned long drawn = director->getDrawnFrames();
        // An idle step must draw nothing; without this check, a director that draws on every step
        // would pass the test below.
        director->step(1.0f / 60);
        EXPECT_EQ(director->getDrawnFrames(), drawn);
        push({windowEvent(what)});
        pump.pump();
        // Counted again after the pump, so that only the frame drawn by the step itself is
        // measured.
        drawn = director->getDrawnFrames();
        director->step(1.0f / 60);
        EXPECT_EQ(director->getDrawnFrames(), drawn + 1);
    }
    // Put back because the setting lives in the shared director.
    director->setDrawOnlyWhenChanged(false);
}

TEST_F(SdlEventPumpTest, KeysReachTheDispatcherAndF11OnlyTheFullscreenHandler) {
    int fullscreen = 0;
    SdlEventPump::Handlers handlers = recordingHandlers();
    handlers.fullscreenKey = [&] { ++fullscreen; };
    SdlEventPump pump(window(), std::move(handlers));
    SDL_Event repeat = key(SDL_KEYDOWN, SDLK_ESCAPE);
    // SDL sets repeat on the key-downs it sends while a key is held. Only one "key down" is
    // expected, so this one must be swallowed.
    repeat.key.repeat = 1;
    push({key(SDL_KEYDOWN, SDLK_ESCAPE), repeat, key(SDL_KEYUP, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_F11),
          key(SDL_KEYUP, SDLK_F11), key(SDL_KEYDOWN, SDLK_q)});
    pump.pump();
    const std::string back = std::to_string(int(KeyCode::Back));
    // Escape arrives as KeyCode::Back. F11 leaves no key line and calls its handler once for the
    // press and release together, and the q at the end produces nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"key down " + back, "key up " + back}));
    EXPECT_EQ(fullscreen, 1);
}

}  // namespace
