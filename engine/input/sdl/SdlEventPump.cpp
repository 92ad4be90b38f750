/*
 * Drains SDL's event queue and turns it into engine input: pointer events become touch 0, keys
 * become presses and releases, and quit, wheel and window events reach the program's handlers.
 * Positions first pass through fromMouse or fromFinger, which turn y to run upwards. m_mouseDown,
 * m_fingerDown and m_finger outlast a call to pump(), so a press in one call is matched with its
 * release in a later one; at most one of the two flags is set at a time. The coalescer lives for a
 * single call, so it is flushed before pump() returns.
 */
#include "engine/input/sdl/SdlEventPump.h"

#include <SDL2/SDL.h>

#include "engine/input/EventDispatcher.h"
#include "engine/input/TouchMoveCoalescer.h"
#include "engine/input/sdl/SdlKeyCode.h"
#include "engine/render/Renderer.h"
#include "engine/render/sdl/SdlBackends.h"
#include "engine/scene/Director.h"
#include "engine/scene/Redraw.h"

namespace engine {

SdlEventPump::SdlEventPump(Options options, Handlers handlers)
    : m_options(options), m_handlers(std::move(handlers)) {}

void SdlEventPump::pump() {
    Director* director = Director::getInstance();
    EventDispatcher* events = director->getEventDispatcher();
    SDL_Window* window = sdlWindowOf(director->getRenderer());

    auto fromMouse = [&](int x, int y) {
        if (!m_options.mouseThroughWindowFit) {
            const Size out = director->getRenderer()->getOutputSize();
            return Vec2(float(x), out.height - float(y));
        }
        // Window points, y down; the window may have more pixels (high density), and the canvas
        // stands in it scaled and centred.
        const Size frame = director->getFrameSize();
        // Scale from window points to frame units, left at 1 when there is no window or its size
        // is zero, which also avoids a division by zero. Example: a window 800 points wide with a
        // frame 1600 wide gives kx = 2.
        float kx = 1, ky = 1;
        if (window) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            if (ww > 0 && wh > 0) kx = frame.width / ww, ky = frame.height / wh;
        }
        // Scales first, then flips y in frame units. With a scale of 2 and a frame 1200 high, the
        // point (100, 50) becomes (200, 1100) before the canvas fit.
        return director->convertWindowToCanvas(Vec2(float(x) * kx, frame.height - float(y) * ky));
    };
    // Finger positions run from 0 to 1 across the window (a page's canvas element), where the
    // canvas stands scaled and centred as for the mouse.
    auto fromFinger = [&](float x, float y) {
        // A fraction needs no density scale, as it is multiplied straight by the frame size: y =
        // 0.25 in a frame 1200 high gives 1200 - 300 = 900.
        const Size frame = director->getFrameSize();
        return director->convertWindowToCanvas(Vec2(x * frame.width, frame.height - y * frame.height));
    };

    TouchMoveCoalescer coalescer(events);
    auto began = [&](const Vec2& at) {
        m_options.coalesceMoves ? coalescer.began(0, at) : events->dispatchTouchBegan(0, at);
    };
    auto moved = [&](const Vec2& at) {
        m_options.coalesceMoves ? coalescer.moved(0, at) : events->dispatchTouchMoved(0, at);
    };
    auto ended = [&](const Vec2& at) {
        m_options.coalesceMoves ? coalescer.ended(0, at) : events->dispatchTouchEnded(0, at);
    };
    auto cancelled = [&] {
        // A cancel has no pointer event behind it, so its position is just the default Vec2.
        m_options.coalesceMoves ? coalescer.cancelled(0, Vec2()) : events->dispatchTouchCancelled(0, Vec2());
    };
    // With fingers on, the mouse SDL makes up from a touch is not a mouse.
    auto isMouse = [&](Uint32 which) { return !m_options.fingers || which != SDL_TOUCH_MOUSEID; };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                if (m_handlers.quit) m_handlers.quit();
                break;
            case SDL_FINGERDOWN:
                // A second finger, or a finger while the mouse button is held, fails this test and
                // its id is not stored, so its later motion and lift are ignored too.
                if (m_options.fingers && !m_fingerDown && !m_mouseDown) {
                    m_fingerDown = true;
                    m_finger = e.tfinger.fingerId;
                    began(fromFinger(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                // m_finger keeps its old value after a lift, so the id counts only together with
                // m_fingerDown.
                if (m_fingerDown && e.tfinger.fingerId == m_finger)
                    moved(fromFinger(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (m_fingerDown && e.tfinger.fingerId == m_finger) {
                    m_fingerDown = false;
                    ended(fromFinger(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (isMouse(e.button.which) && e.button.button == SDL_BUTTON_LEFT && !m_mouseDown &&
                    !m_fingerDown) {
                    m_mouseDown = true;
                    began(fromMouse(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                // Motion without a held button is dropped here: hovering does not produce touch
                // moves.
                if (isMouse(e.motion.which) && m_mouseDown) moved(fromMouse(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                // A release without a recorded press is ignored, for example when the touch was
                // already cancelled because the window went away.
                if (isMouse(e.button.which) && e.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
                    m_mouseDown = false;
                    ended(fromMouse(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEWHEEL:
                if (m_handlers.wheel) {
                    // With a flipped ("natural") wheel direction SDL reports the amounts with
                    // opposite sign; multiplying by -1 gives handlers the same sign in both
                    // settings.
                    const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                    m_handlers.wheel(fromMouse(e.wheel.mouseX, e.wheel.mouseY),
                                     Vec2(e.wheel.preciseX * flip, e.wheel.preciseY * flip));
                }
                break;
            case SDL_KEYDOWN:
                // With a handler set, F11 presses are consumed here, repeats included, and never
                // reach keyCodeOf. Without one, F11 is treated as any other key.
                if (e.key.keysym.sym == SDLK_F11 && m_handlers.fullscreenKey) {
                    if (!e.key.repeat) m_handlers.fullscreenKey();
                    break;
                }
                // A held key sends repeated SDL_KEYDOWN events; only the first is dispatched.
                if (!e.key.repeat) {
                    const KeyCode key = keyCodeOf(e.key.keysym.sym);
                    if (key != KeyCode::Unknown) events->dispatchKeyPressed(key);
                }
                break;
            case SDL_KEYUP: {
                const KeyCode key = keyCodeOf(e.key.keysym.sym);
                if (key != KeyCode::Unknown) events->dispatchKeyReleased(key);
                break;
            }
            case SDL_WINDOWEVENT: {
                const Uint8 what = e.window.event;
                // Shown, uncovered, resized, focused: the window's picture may need drawing again.
                sceneChanged();
                const bool away = what == SDL_WINDOWEVENT_MINIMIZED ||
                                  (m_options.hiddenIsBackground && what == SDL_WINDOWEVENT_HIDDEN);
                // SDL sends SIZE_CHANGED whether the user or the program changed the size, and
                // RESIZED in addition for outside changes, so handling this one alone reports each
                // change once.
                if (what == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    if (m_handlers.resized) {
                        // The event gives window points; the canvas is fitted into pixels.
                        int width = e.window.data1, height = e.window.data2;
                        if (window) SDL_GetRendererOutputSize(SDL_GetRenderer(window), &width, &height);
                        m_handlers.resized(width, height);
                    }
                } else if (away && !m_background) {
                    // Set once on leaving, so a window that is minimised and then also hidden
                    // reports enterBackground a single time.
                    m_background = true;
                    if (m_mouseDown || m_fingerDown) {
                        // The finger cannot stay down while the app is away.
                        m_mouseDown = m_fingerDown = false;
                        cancelled();
                    }
                    if (m_handlers.enterBackground) m_handlers.enterBackground();
                } else if ((what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN) &&
                           m_background) {
                    // SHOWN can also arrive for a window that was never away, as when it first
                    // appears; the m_background test keeps that from counting as a return.
                    m_background = false;
                    if (m_handlers.enterForeground) m_handlers.enterForeground();
                }
                break;
            }
            default:
                break;
        }
    }
    // Delivers the last held move once the queue is empty; without this, a drag with no release in
    // this call would lose its newest position.
    coalescer.flush();
}

}  // namespace engine
