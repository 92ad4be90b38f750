/*
 * Supplies the drawing tools behind the generated pictures: colour arithmetic and a palette, a
 * cairo image with its context, shape outlines, fills, blurred shadows and a small random
 * generator. The shape functions only add outlines to the context's current path; the fill and
 * stroke helpers then paint that path and clear it. Several shapes can therefore be collected and
 * painted as one, and a path left over from earlier work would be painted too. Shadows and glows
 * take a callback instead, because they draw it into a separate mask, blur that and tint it onto
 * the canvas.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

// Takes 0xRRGGBB and ignores higher bits. 0xFF9A2E becomes about (1.0, 0.604, 0.180).
Rgba hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// t = 0 gives a and t = 1 gives b, alpha included. t is not clamped, so values outside that range
// overshoot.
Rgba mix(const Rgba& a, const Rgba& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba withAlpha(const Rgba& c, double alpha) {
    return {c.r, c.g, c.b, alpha};
}

// Positive amounts move towards white, negative ones towards black, and alpha is kept. An amount
// of -0.32 leaves 68% of each channel.
Rgba shade(const Rgba& c, double amount) {
    if (amount >= 0) return mix(c, Rgba{1, 1, 1, c.a}, amount);
    return mix(c, Rgba{0, 0, 0, c.a}, -amount);
}

namespace pal {
// These constants are filled by calls to hex(), possibly only at start-up. A global in another
// source file should not read them in its own initialiser, as the order between files is not
// fixed.
const Rgba skyTop = hex(0x8FD3FF);
const Rgba skyBottom = hex(0xE8F8FF);
const Rgba paper = hex(0xFFFBF0);
const Rgba paperDeep = hex(0xFFF1D6);
const Rgba cream = hex(0xFFF6E0);
const Rgba ink = hex(0x3B4A6B);
const Rgba white = hex(0xFFFFFF);
const Rgba orange = hex(0xFF9A2E);
const Rgba yellow = hex(0xFFD43B);
const Rgba green = hex(0x4CC05A);
const Rgba greenDark = hex(0x2F9440);
const Rgba blue = hex(0x3D9BEF);
const Rgba blueDark = hex(0x1F6FC7);
const Rgba grape = hex(0x8A63E6);
const Rgba grapeDark = hex(0x5E3FC0);
const Rgba coral = hex(0xFF6F6F);
const Rgba red = hex(0xEE4D4D);
const Rgba pink = hex(0xFF8FB8);
const Rgba mint = hex(0x27CB94);
const Rgba grass = hex(0x7CCB5E);
const Rgba grassLight = hex(0xB8E98F);
const Rgba sand = hex(0xF7DFA8);
const Rgba titleBlue = hex(0x256582);
const Rgba segmentBlue = hex(0x659AE5);
const Rgba segmentPink = hex(0xFF666E);
}  // namespace pal

// The context is created from the surface, so m_surface has to be declared before m_cr. A new
// ARGB32 surface is fully transparent, so whatever is not painted stays see-through.
Canvas::Canvas(int width, int height)
    : m_width(width),
      m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface)) {
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

void setColour(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side so that the corners cannot overlap: a box of 10
    // by 4 with r = 5 gets r = 2.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, cairo_arc would draw a line from the last point to this shape. The
    // straight sides below rely on that same joining between one arc and the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

// inner is a fraction of outer, not a radius in pixels. roundness 0 gives sharp corners; at 1 the
// cuts meet in the middle of each edge, so larger values would make them overlap.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation,
              double roundness) {
    const int n = points * 2;
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < n; ++i) {
        // Starts at the top, as y points down, and alternates outer and inner corners. Five points
        // make ten corners, 36 degrees apart.
        const double a = rotation - M_PI / 2 + i * M_PI / points;
        const double r = (i % 2 == 0) ? outer : outer * inner;
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    cairo_new_sub_path(cr);
    if (roundness <= 0) {
        cairo_move_to(cr, v[0].first, v[0].second);
        for (int i = 1; i < n; ++i) cairo_line_to(cr, v[i].first, v[i].second);
        cairo_close_path(cr);
        return;
    }
    // Rounded corners: cut each corner at a fraction of the edges and bend through the corner.
    auto lerp = [](std::pair<double, double> a, std::pair<double, double> b, double t) {
        return std::pair<double, double>{a.first + (b.first - a.first) * t,
                                         a.second + (b.second - a.second) * t};
    };
    const double t = 0.5 * roundness;
    auto start = lerp(v[0], v[1], t);
    cairo_move_to(cr, start.first, start.second);
    // Runs to n inclusive: the path began just after corner 0, so that corner is rounded last, and
    // its curve ends exactly at the starting point.
    for (int i = 1; i <= n; ++i) {
        const auto& prev = v[(i - 1) % n];
        const auto& cur = v[i % n];
        const auto& next = v[(i + 1) % n];
        auto a = lerp(cur, prev, t);
        auto b = lerp(cur, next, t);
        cairo_line_to(cr, a.first, a.second);
        // With both control points on the corner itself, the curve leaves and arrives along the
        // two edges and so meets them smoothly.
        cairo_curve_to(cr, cur.first, cur.second, cur.first, cur.second, b.first, b.second);
    }
    cairo_close_path(cr);
}

void cloudPath(cairo_t* cr, double x, double y, double w, double h) {
    // Five bumps of different sizes over a rounded base.
    const double base = h * 0.45;
    roundedRect(cr, x, y + h - base, w, base, base / 2);
    // The base and the circles overlap and all run in the same direction, so cairo's default
    // winding rule fills them as one shape without holes.
    circle(cr, x + w * 0.22, y + h - base * 0.95, h * 0.32);
    circle(cr, x + w * 0.42, y + h * 0.42, h * 0.40);
    circle(cr, x + w * 0.63, y + h * 0.36, h * 0.34);
    circle(cr, x + w * 0.80, y + h - base * 0.9, h * 0.28);
}

// The lower tip is at 0.9 s below cy and the notch at 0.35 s above it; the two curves mirror each
// other.
void heartPath(cairo_t* cr, double cx, double cy, double w) {
    const double s = w / 2;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.9);
    cairo_curve_to(cr, cx - s * 1.2, cy + s * 0.1, cx - s * 0.95, cy - s * 0.95, cx, cy - s * 0.35);
    cairo_curve_to(cr, cx + s * 0.95, cy - s * 0.95, cx + s * 1.2, cy + s * 0.1, cx, cy + s * 0.9);
    cairo_close_path(cr);
}

// y0 and y1 set only the gradient; the area comes from the current path. Beyond them the end
// colours continue.
void fillVertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context keeps its own reference, so the pattern can be released here. It also remains
    // the current source, so set a colour before painting anything else.
    cairo_pattern_destroy(p);
}

void fillRadial(cairo_t* cr, double cx, double cy, double r, const Rgba& inner, const Rgba& outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void strokeWith(cairo_t* cr, double width, const Rgba& c) {
    cairo_set_line_width(cr, width);
    setColour(cr, c);
    cairo_stroke(cr);
}

// Each pass averages over a sliding window, first along rows and then along columns, so the cost
// per pixel does not grow with the radius. A radius of 0 or less leaves the mask untouched.
void blurA8(cairo_surface_t* a8, int radius) {
    if (radius <= 0) return;
    // cairo has to finish pending drawing before the bytes are touched directly, and to be told of
    // the change afterwards by mark_dirty.
    cairo_surface_flush(a8);
    const int w = cairo_image_surface_get_width(a8);
    const int h = cairo_image_surface_get_height(a8);
    const int stride = cairo_image_surface_get_stride(a8);
    unsigned char* data = cairo_image_surface_get_data(a8);
    std::vector<int> line(std::max(w, h));
    const int span = 2 * radius + 1;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {  // horizontal
            unsigned char* row = data + y * stride;
            // The line is copied because the results overwrite the row while the window still
            // needs the original values.
            for (int x = 0; x < w; ++x) line[x] = row[x];
            int sum = 0;
            // Positions outside the image repeat its edge pixel, so the divisor is the same
            // everywhere.
            for (int k = -radius; k <= radius; ++k) sum += line[std::clamp(k, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                row[x] = static_cast<unsigned char>(sum / span);
                // Moves the window one pixel: with radius 2 at x = 0, line[3] enters and line[0],
                // standing in for position -2, leaves.
                sum += line[std::min(x + radius + 1, w - 1)] - line[std::max(x - radius, 0)];
            }
        }
        for (int x = 0; x < w; ++x) {  // vertical
            for (int y = 0; y < h; ++y) line[y] = data[y * stride + x];
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += line[std::clamp(k, 0, h - 1)];
            for (int y = 0; y < h; ++y) {
                data[y * stride + x] = static_cast<unsigned char>(sum / span);
                sum += line[std::min(y + radius + 1, h - 1)] - line[std::max(y - radius, 0)];
            }
        }
    }
    cairo_surface_mark_dirty(a8);
}

// With painted set, the callback does its own painting into the mask; otherwise it only builds a
// path, which is filled here.
static void paintBlurredMask(Canvas& canvas, const PathFn& path, double blur, double dx, double dy,
                             const Rgba& colour, bool painted = false) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, canvas.width(), canvas.height());
    cairo_t* m = cairo_create(mask);
    cairo_set_antialias(m, CAIRO_ANTIALIAS_GOOD);
    // The mask's context starts without any transform, so the callback draws in canvas pixels even
    // if the canvas is scaled or rotated at the time. The offset is applied before the callback's
    // own transforms.
    cairo_translate(m, dx, dy);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    path(m);
    if (!painted) cairo_fill(m);
    cairo_destroy(m);
    // Three box passes of radius r approximate a Gaussian of sigma ~ r.
    blurA8(mask, static_cast<int>(std::lround(blur / 1.7)));
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // The mask matches the canvas pixel for pixel, so the caller's transform must not be applied
    // to it again. The restore brings it back.
    cairo_identity_matrix(cr);
    setColour(cr, colour);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

void softShadow(Canvas& canvas, const PathFn& path, double blur, double dx, double dy, const Rgba& colour) {
    paintBlurredMask(canvas, path, blur, dx, dy, colour);
}

// For artwork made of several fills or strokes. Only the coverage it leaves in the mask counts;
// the tint comes from colour.
void softShadowOf(Canvas& canvas, const PathFn& paint, double blur, double dx, double dy,
                  const Rgba& colour) {
    paintBlurredMask(canvas, paint, blur, dx, dy, colour, true);
}

void glow(Canvas& canvas, const PathFn& path, double blur, const Rgba& colour) {
    paintBlurredMask(canvas, path, blur, 0, 0, colour);
}

// An xorshift step: each value depends only on the state before it, so equal seeds give equal
// sequences. A state of 0 would stay 0 for ever.
uint64_t Random::next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return m_state;
}

double Random::uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the power 53.
    // The result can be 0 but stays below 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Random::range(double lo, double hi) {
    return lo + (hi - lo) * uniform();
}

// Gives 0 to n - 1, so it can index an array of n entries directly. n must be positive, as 0 would
// divide by zero.
int Random::below(int n) {
    return static_cast<int>(next() % static_cast<uint64_t>(n));
}

}  // namespace assetgen
