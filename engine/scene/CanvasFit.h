#pragma once
// Where the canvas the app lays out on stands in the window. The canvas has the window's
// orientation: landscape (also for a square window) with an aspect between 4:3 and 19.5:9, or
// portrait between 9:19.5 and 3:4 (tablets held upright, phones); it is scaled to fit the window
// (keeping its aspect) and centred, the margins left to the back end to fill. Both rectangles are in pixels,
// origin bottom-left, y up, as everywhere in the engine.

#include "engine/base/Types.h"

namespace engine {

struct CanvasFit {
    // Narrowest and widest landscape canvas shapes (width / height); a portrait canvas takes the
    // same shapes turned upright.
    static constexpr float kMinAspect = 4.0f / 3.0f;
    static constexpr float kMaxAspect = 19.5f / 9.0f;

    // The largest canvas of an allowed shape inside a window, in whole pixels: the window itself
    // when its shape is allowed (or within a pixel of it), else the window's width or height cut
    // to the nearest allowed shape of the window's orientation.
    static Size canvasFor(const Size& window);

    // The canvas scaled to fit the window and centred. The placed rectangle is in whole pixels.
    static CanvasFit of(const Size& canvas, const Size& window);

    Size canvas;
    Size window;
    Rect placed;  // the canvas as it appears in the window

    // True when the canvas is the window: nothing moves, nothing scales.
    bool isIdentity() const;
    Vec2 toWindow(const Vec2& canvasPoint) const;
    Vec2 toCanvas(const Vec2& windowPoint) const;
    Rect toWindow(const Rect& canvasRect) const;
};

}  // namespace engine
