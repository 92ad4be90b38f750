/*
 * Defines the shared constants and the arithmetic too long for the header: colour rounding,
 * combining and inverting transforms, and the bounding box of a transformed rectangle.
 */
#include "engine/base/Types.h"

#include <algorithm>

namespace engine {

const Vec2 Vec2::ZERO{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::GRAY{166, 166, 166};

const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4B Color4B::TRANSPARENT{0, 0, 0, 0};

const AffineTransform AffineTransform::IDENTITY{1, 0, 0, 1, 0, 0};

namespace {
uint8_t toByte(float v) {
    // The argument order matters: with v second, a NaN compares false and reads 0. The added half
    // below rounds to nearest, so 0.5 gives 128.
    float clamped = std::min(1.0f, std::max(0.0f, v));
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
}  // namespace

Color4B Color4F::toColor4B() const {
    return {toByte(r), toByte(g), toByte(b), toByte(a)};
}

// Example: translation(10, 0).concat(scale(2, 2)) sends (1, 1) to (2, 2) first and then to (12,
// 2).
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-20f) {
        // A collapsed transform (zero scale, a card flip at its edge) has no inverse: every
        // point maps far outside any node, so nothing is hit through it.
        return {0, 0, 0, 0, -1e9f, -1e9f};
    }
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

// A rotation can make any corner the extreme one, so all four are mapped. A quarter turn
// counter-clockwise takes {0, 0, 4, 2} to {-2, 0, 2, 4}.
Rect rectApplyTransform(const Rect& r, const AffineTransform& t) {
    Vec2 p0 = t.apply({r.getMinX(), r.getMinY()});
    Vec2 p1 = t.apply({r.getMaxX(), r.getMinY()});
    Vec2 p2 = t.apply({r.getMinX(), r.getMaxY()});
    Vec2 p3 = t.apply({r.getMaxX(), r.getMaxY()});
    float minX = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
    float maxX = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
    float minY = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
    float maxY = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
