#pragma once
// Reads SDL's waiting events once a frame and hands them to the engine, for the programs that run
// over SDL (the desktop window, the browser page): the left mouse button as touch 0, optionally one
// finger too, keys through keyCodeOf, and the window's own events (quit, resize, minimise and
// restore, the wheel, F11) as calls to the program. One finger at most: while touch 0 is down,
// other fingers and the mouse are ignored. SDL must have its events subsystem started.

#include <functional>

#include "engine/base/Types.h"

namespace engine {

class SdlEventPump {
public:
    struct Options {
        // Mouse positions: true for window points mapped through the window's pixel density and
        // the canvas fit (a resizable desktop window); false for canvas points already, as SDL
        // gives them on a page's canvas.
        bool mouseThroughWindowFit = true;
        // Fingers are touch 0 too (the first down until it lifts), and the mouse events SDL makes
        // up from touches are dropped so that a touch arrives once. Fingers run across the window
        // and go through the canvas fit.
        bool fingers = false;
        // At most one move per frame, at its last position (TouchMoveCoalescer): a mouse reports
        // hundreds a second, and the lesson takes every move as a point.
        bool coalesceMoves = false;
        // A hidden window (a tab in the background) counts as minimised.
        bool hiddenIsBackground = false;
    };

    // Each may be empty: the event is then ignored.
    struct Handlers {
        std::function<void()> quit;
        std::function<void()> enterBackground;  // touch 0 is cancelled first when down
        std::function<void()> enterForeground;
        // The window's new size in pixels (its renderer's output size where there is a window).
        std::function<void(int width, int height)> resized;
        std::function<void(const Vec2& at, const Vec2& delta)> wheel;  // at: canvas point
        std::function<void()> fullscreenKey;                           // F11 pressed
    };

    SdlEventPump(Options options, Handlers handlers);

    // Delivers every waiting event to the director's event dispatcher and the handlers.
    void pump();

private:
    Options m_options;
    Handlers m_handlers;
    bool m_mouseDown = false;
    bool m_fingerDown = false;
    long long m_finger = 0;
    bool m_background = false;
};

}  // namespace engine
