#pragma once
// Drawing helpers over cairo: an ARGB picture, colours, shapes, soft shadows, a seeded random source.
// Everything here is deterministic: the same calls give the same pixels on every run.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an alpha 0..1.
Rgba hex(uint32_t rgb, double alpha = 1.0);
// Mix of two colours, t = 0 gives a, t = 1 gives b.
Rgba mix(const Rgba& a, const Rgba& b, double t);
Rgba withAlpha(const Rgba& c, double alpha);
// Lighter (amount > 0, towards white) or darker (amount < 0, towards black).
Rgba shade(const Rgba& c, double amount);

// The app's colours: soft sky and paper, a few bright accents, a dark blue-grey for outlines.
namespace pal {
extern const Rgba skyTop, skyBottom, paper, paperDeep, cream, ink, white;
extern const Rgba orange, yellow, green, greenDark, blue, blueDark, grape, grapeDark, coral, red, pink, mint,
    grass, grassLight, sand;
// Title colours the app uses on its own labels (kept here so the pictures match them).
extern const Rgba titleBlue, segmentBlue, segmentPink;
}  // namespace pal

// An ARGB32 picture with its cairo context; owns both.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width, m_height;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

using PathFn = std::function<void(cairo_t*)>;

void setColour(cairo_t* cr, const Rgba& c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
// A star with n points; inner is the inner radius as a fraction of outer; roundness 0..1 softens tips.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation,
              double roundness = 0.0);
// A puffy cloud: a row of overlapping circles on a flat base, width w, height h, top-left at (x, y).
void cloudPath(cairo_t* cr, double x, double y, double w, double h);
// A heart fitting a box of width w centred at (cx, cy).
void heartPath(cairo_t* cr, double cx, double cy, double w);

// Fills the current path (and clears it) with a vertical gradient from top colour at y0 to bottom at y1.
void fillVertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom);
// Fills the current path with a radial gradient centred at (cx, cy) out to radius r.
void fillRadial(cairo_t* cr, double cx, double cy, double r, const Rgba& inner, const Rgba& outer);
// Strokes the current path (and clears it).
void strokeWith(cairo_t* cr, double width, const Rgba& c);

// Draws a soft shadow of a filled shape: the path is filled into a mask, blurred by radius blur
// (three box passes), offset by (dx, dy) and painted in colour under whatever is drawn next.
void softShadow(Canvas& canvas, const PathFn& path, double blur, double dx, double dy, const Rgba& colour);
// The same for any drawing: paint draws (fills or strokes) the shape itself, in any opaque colour.
void softShadowOf(Canvas& canvas, const PathFn& paint, double blur, double dx, double dy, const Rgba& colour);
// A soft glow: the same as softShadow without offset, painted with additive-looking alpha.
void glow(Canvas& canvas, const PathFn& path, double blur, const Rgba& colour);

// Blurs the alpha channel of an A8 surface in place (box blur, three passes).
void blurA8(cairo_surface_t* a8, int radius);

// A small xorshift random source with a fixed seed, so scattered decorations are the same every run.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next();
    double uniform();                    // [0, 1)
    double range(double lo, double hi);  // [lo, hi)
    int below(int n);                    // 0 .. n-1

private:
    uint64_t m_state;
};

}  // namespace assetgen
