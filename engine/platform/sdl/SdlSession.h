#pragma once
// SDL itself for a program that runs over it (the desktop window, the browser page): starting and
// stopping its subsystems, the display's usable size, fullscreen, and the hints a page needs. The
// renderer makes its own window (engine/render/sdl); events are read by engine/input/sdl.

#include <string>

#include "engine/base/Types.h"

namespace engine {

class Renderer;

class SdlSession {
public:
    // Video, events and timers, for a window. False with SDL's reason in `error`.
    static bool startVideo(std::string* error);
    // Events alone (headless: tests feed window and mouse events without a display).
    static bool startEvents();
    static void stopEvents();
    // Ends every subsystem started.
    static void stopAll();

    // The usable area of the first display, in points; 0x0 when SDL cannot tell.
    static Size usableDisplaySize();
    // Switches the renderer's window between fullscreen (desktop resolution) and windowed, back at
    // the size and place it had before. `pixels`, when given, gets the window's output size after
    // the switch. False, logged, when there is no window or SDL refuses.
    static bool toggleFullscreen(Renderer* renderer, Size* pixels = nullptr);

    // Gives the renderer's window `pixels` (a page's canvas element: its size in pixels) unless it
    // has them; the window's size afterwards, 0x0 without a window.
    static Size resizeWindow(Renderer* renderer, const Size& pixels);

    // For a page: touches arrive as touches only (no mouse made up from them, no touch made up
    // from the mouse), and keys are read from the element `keyboardElement` (a CSS selector).
    static void separateTouchAndMouse(const char* keyboardElement);
};

}  // namespace engine
