/*
 * Sizes a canvas for a window, places it there and maps points both ways. canvasFor picks the
 * size, of scales and centres it, and the mapping methods work from the rectangles that of stored.
 * A fit does not follow its window: after a resize a new one is needed.
 */
#include "engine/scene/CanvasFit.h"

#include <algorithm>
#include <cmath>

namespace engine {

Size CanvasFit::canvasFor(const Size& window) {
    const float w = std::floor(window.width), h = std::floor(window.height);
    if (w <= 0 || h <= 0) return Size(std::max(w, 0.0f), std::max(h, 0.0f));
    // A portrait window gets the landscape rule turned upright.
    if (h > w) {
        // With the sides swapped the width is the longer, so the recursion goes one level deep:
        // 1080 x 2560 is measured as 2560 x 1080, cut to 2340 x 1080 and returned as 1080 x 2340.
        const Size turned = canvasFor(Size(h, w));
        return Size(turned.height, turned.width);
    }
    // A shape less than a pixel beyond the limit (1366 x 768 is 16:9 to the pixel) keeps the window.
    const float widest = std::ceil(h * kMaxAspect - 1e-3f);
    const float tallest = std::ceil(w / kMinAspect - 1e-3f);
    if (w > widest) return Size(widest, h);
    if (h > tallest) return Size(w, tallest);
    return Size(w, h);
}

CanvasFit CanvasFit::of(const Size& canvas, const Size& window) {
    CanvasFit fit;
    fit.canvas = canvas;
    fit.window = window;
    if (canvas.width <= 0 || canvas.height <= 0 || window.width <= 0 || window.height <= 0) {
        fit.placed = Rect(Vec2(), canvas);
        return fit;
    }
    // The smaller ratio keeps the whole canvas inside: 2048 x 1536 in 2560 x 1440 scales by 0.9375
    // to 1920 x 1440, placed at x 320.
    const float scale = std::min(window.width / canvas.width, window.height / canvas.height);
    const float w = std::max(1.0f, std::round(canvas.width * scale));
    const float h = std::max(1.0f, std::round(canvas.height * scale));
    fit.placed = Rect(std::floor((window.width - w) / 2), std::floor((window.height - h) / 2), w, h);
    return fit;
}

bool CanvasFit::isIdentity() const {
    return placed.origin.x == 0 && placed.origin.y == 0 && placed.size.width == canvas.width &&
           placed.size.height == canvas.height;
}

Vec2 CanvasFit::toWindow(const Vec2& p) const {
    if (canvas.width <= 0 || canvas.height <= 0) return p;
    return Vec2(placed.origin.x + p.x * placed.size.width / canvas.width,
                placed.origin.y + p.y * placed.size.height / canvas.height);
}

// Points in the margins are not clamped: in that fit, window x 0 gives about -341.
Vec2 CanvasFit::toCanvas(const Vec2& p) const {
    if (placed.size.width <= 0 || placed.size.height <= 0) return p;
    return Vec2((p.x - placed.origin.x) * canvas.width / placed.size.width,
                (p.y - placed.origin.y) * canvas.height / placed.size.height);
}

Rect CanvasFit::toWindow(const Rect& r) const {
    const Vec2 a = toWindow(r.origin), b = toWindow(Vec2(r.getMaxX(), r.getMaxY()));
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

}  // namespace engine
