// The loading indicator: a translucent rounded backing (stretched as scale-9 with 12 px insets) and a
// ring of rainbow dots with a fading tail, turning once over its 68 frames.

#include <cmath>

#include "Assets.h"

namespace assetgen {

namespace {

constexpr int kFrames = 68;
constexpr int kDots = 12;

void makeBacking(Output& out) {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    roundedRect(cr, 0, 0, 64, 64, 12);
    setColour(cr, withAlpha(hex(0x1F3550), 0.62));
    cairo_fill(cr);
    roundedRect(cr, 1.5, 1.5, 61, 61, 10.5);
    strokeWith(cr, 2, withAlpha(pal::white, 0.35));
    out.png(c, "ui/loadanimate/loading_bg.png");
}

void makeFrames(Output& out) {
    const Rgba rainbow[kDots] = {hex(0xFF5C6C), hex(0xFF8A3D), hex(0xFFB020), hex(0xFFD43B),
                                 hex(0xB5E04A), hex(0x4CC05A), hex(0x2EC4B6), hex(0x3D9BEF),
                                 hex(0x5C7CFA), hex(0x8A63E6), hex(0xC55FD8), hex(0xFF6FA8)};
    for (int f = 0; f < kFrames; ++f) {
        Canvas c(160, 160);
        cairo_t* cr = c.cr();
        const double turn = 2 * M_PI * f / kFrames;
        for (int i = 0; i < kDots; ++i) {
            // Dot 0 leads; later dots trail behind it, smaller and fainter.
            const double t = static_cast<double>(i) / kDots;
            const double a = turn - i * 2 * M_PI / kDots - M_PI / 2;
            const double r = 15 - 9 * t;
            const double x = 80 + 56 * std::cos(a), y = 80 + 56 * std::sin(a);
            circle(cr, x, y, r + 2.5);
            setColour(cr, withAlpha(pal::white, 0.9 - 0.6 * t));
            cairo_fill(cr);
            circle(cr, x, y, r);
            setColour(cr, withAlpha(rainbow[i], 1.0 - 0.55 * t));
            cairo_fill(cr);
        }
        out.png(c, "ui/loadanimate/loading_animate" + std::to_string(f) + ".png", {true, 128, 0.5});
    }
}

}  // namespace

void makeLoading(Output& out) {
    makeBacking(out);
    makeFrames(out);
}

}  // namespace assetgen
