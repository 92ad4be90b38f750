// The reward animation: a cheering panda in three frames (arms down, half up, up with a hop) and three
// firework bursts in different colours.

#include <cmath>

#include "Assets.h"

namespace assetgen {

namespace {

const std::string kAnimate = "data/qiaolumen/common/animate/";
const Rgba kBlack = hex(0x2B2D38);

// Adds a unit circle under a scaled matrix. The matrix is restored before the caller paints, so a
// later stroke keeps an even width instead of being stretched along with the shape. angle is in
// radians.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
}

struct Pose {
    double hop;      // lift of the whole body
    double armLift;  // 0 arms down .. 1 arms up
    bool sparkles;
};

// The outline used for the shadow alone. It repeats the positions of the body, head, ears and feet
// in drawPanda, so moving one of those there means moving it here too. The arms are not part of
// it.
void pandaSilhouette(cairo_t* cr, const Pose& p) {
    const double h = p.hop;
    ellipse(cr, 150, 238 - h, 74, 70);
    circle(cr, 150, 122 - h, 80);
    circle(cr, 90, 58 - h, 30);
    circle(cr, 210, 58 - h, 30);
    ellipse(cr, 110, 298 - h * 0.6, 30, 24);
    ellipse(cr, 190, 298 - h * 0.6, 30, 24);
}

// Takes the shoulder position and side, -1 for left or 1 for right, which mirrors the swing. As y
// grows downwards, lift 0 (0.35 rad) puts the right hand about 27 px out and 73 px below the
// shoulder, and lift 1 (2.35 rad) about 55 px out and 55 px above it.
void drawArm(cairo_t* cr, double sx, double sy, double side, double lift) {
    // The hand swings from beside the body (lift 0) to above the shoulder (lift 1).
    const double a = (0.35 + lift * 2.0) * side;  // angle from straight down
    const double len = 78;
    const double hx = sx + std::sin(a) * len;
    const double hy = sy + std::cos(a) * len;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, sx, sy);
    cairo_line_to(cr, hx, hy);
    strokeWith(cr, 36, kBlack);
    circle(cr, hx, hy, 9);
    setColour(cr, hex(0x4A4D5C));
    cairo_fill(cr);
}

// Paints from back to front, so the order of the steps decides what covers what: the body hides
// the inner ends of the arms, and the head hides the top of the body. Subtracting h moves a part
// up. The largest hop in use, 24, leaves the ears 4 px below the top edge (58 - 24 - 30), so a hop
// above 28 would cut them off.
void drawPanda(Canvas& c, const Pose& p) {
    cairo_t* cr = c.cr();
    const double h = p.hop;
    softShadow(
        c, [&](cairo_t* m) { pandaSilhouette(m, p); }, 10, 0, 6, withAlpha(hex(0x1E3A5A), 0.3));
    // Legs and feet.
    for (int side = -1; side <= 1; side += 2) {
        // The feet rise by only 0.6 of the hop, so the body pulls away from them: at a hop of 24
        // they go up 14.4 px.
        ellipse(cr, 150 + side * 40, 298 - h * 0.6, 30, 24);
        setColour(cr, kBlack);
        cairo_fill(cr);
        ellipse(cr, 150 + side * 40, 302 - h * 0.6, 14, 10);
        setColour(cr, hex(0xFFA3B8));
        cairo_fill(cr);
    }
    // Arms behind the body when down, in front when raised: drawing them first reads well either way.
    drawArm(cr, 96, 204 - h, -1, p.armLift);
    drawArm(cr, 204, 204 - h, 1, p.armLift);
    // Body.
    ellipse(cr, 150, 238 - h, 72, 68);
    // The gradient ends match the top and bottom of the ellipse, 238 - 68 and 238 + 68, both moved
    // by the hop. The head below does the same with 122 and 80. Resizing either shape means
    // changing these numbers as well.
    fillVertical(cr, 170 - h, 306 - h, pal::white, hex(0xE4EAF2));
    ellipse(cr, 150, 250 - h, 40, 38);
    setColour(cr, hex(0xFFF3E0));
    cairo_fill(cr);
    // A red scarf.
    cairo_move_to(cr, 96, 188 - h);
    cairo_curve_to(cr, 130, 206 - h, 170, 206 - h, 204, 188 - h);
    cairo_line_to(cr, 206, 204 - h);
    cairo_curve_to(cr, 170, 222 - h, 130, 222 - h, 94, 204 - h);
    cairo_close_path(cr);
    setColour(cr, hex(0xFF5C6C));
    cairo_fill(cr);
    // Ears and head.
    for (int side = -1; side <= 1; side += 2) {
        circle(cr, 150 + side * 60, 58 - h, 30);
        setColour(cr, kBlack);
        cairo_fill(cr);
        circle(cr, 150 + side * 60, 60 - h, 14);
        setColour(cr, hex(0x50535F));
        cairo_fill(cr);
    }
    circle(cr, 150, 122 - h, 80);
    fillVertical(cr, 42 - h, 202 - h, pal::white, hex(0xEEF2F7));
    for (int side = -1; side <= 1; side += 2) {
        // The tilt changes sign with the side, so the two patches mirror each other.
        ellipse(cr, 150 + side * 33, 118 - h, 21, 27, -side * 0.55);
        setColour(cr, kBlack);
        cairo_fill(cr);
        // Happy eyes: arcs when cheering, round eyes otherwise.
        if (p.armLift > 0.8) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // With y growing downwards, angles between pi and 2 pi lie above the centre, so the
            // arc bulges upwards. The fill before it has emptied the path; otherwise cairo would
            // join the old point to the arc with a line.
            cairo_arc(cr, 150 + side * 33, 122 - h, 9, M_PI * 1.1, M_PI * 1.9);
            strokeWith(cr, 5, pal::white);
        } else {
            circle(cr, 150 + side * 33, 118 - h, 10);
            setColour(cr, pal::white);
            cairo_fill(cr);
            circle(cr, 150 + side * 33 + 1, 120 - h, 5.5);
            setColour(cr, kBlack);
            cairo_fill(cr);
            circle(cr, 150 + side * 33 + 3, 117 - h, 2);
            setColour(cr, pal::white);
            cairo_fill(cr);
        }
        circle(cr, 150 + side * 56, 152 - h, 13);
        setColour(cr, withAlpha(hex(0xFF8FA8), 0.6));
        cairo_fill(cr);
    }
    ellipse(cr, 150, 142 - h, 12, 8);
    setColour(cr, kBlack);
    cairo_fill(cr);
    // Open smile.
    cairo_move_to(cr, 130, 154 - h);
    cairo_curve_to(cr, 136, 182 - h, 164, 182 - h, 170, 154 - h);
    cairo_close_path(cr);
    setColour(cr, hex(0x8A2E3E));
    cairo_fill(cr);
    ellipse(cr, 150, 170 - h, 10, 5);
    setColour(cr, hex(0xFF8FA8));
    cairo_fill(cr);
    if (p.sparkles) {
        const struct {
            double x, y, r;
            Rgba col;
        } st[] = {{34, 110, 18, hex(0xFFD43B)},
                  {268, 96, 16, hex(0xFF8FB8)},
                  {258, 20, 12, hex(0x7CC7FF)},
                  {40, 24, 12, hex(0x8EDB6E)}};
        for (const auto& s : st) {
            setColour(cr, s.col);
            // The stars follow 0.3 of the hop, so they seem to float apart from the body.
            starPath(cr, s.x, s.y - h * 0.3, s.r, 0.45, 5, 0.2, 0.35);
            // Keeps the path so that the same star can get its white edge.
            cairo_fill_preserve(cr);
            strokeWith(cr, 2.5, pal::white);
        }
    }
}

void makePanda(Output& out) {
    // One entry for each frame, in playing order: hop, arm lift, sparkles. Only the last one
    // passes the 0.8 limit that gives the closed, happy eyes.
    const Pose poses[] = {{0, 0.0, false}, {12, 0.5, true}, {24, 1.0, true}};
    for (int i = 0; i < 3; ++i) {
        Canvas c(300, 340);
        drawPanda(c, poses[i]);
        out.png(c, kAnimate + "Animation_element_objectB" + std::to_string(i + 1) + "@2x~ipad.png");
    }
}

// In each palette the first two colours alternate along the rays, the second also tints the glow,
// and the third is for the inner sparks.
void makeFireworks(Output& out) {
    const Rgba palettes[3][3] = {
        {hex(0xFF5C8A), hex(0xFFD43B), hex(0xFFFFFF)},
        {hex(0xFFB020), hex(0xFFF08A), hex(0xFF7A45)},
        {hex(0x45B8FF), hex(0x8EE07A), hex(0xB89BFF)},
    };
    for (int k = 0; k < 3; ++k) {
        Canvas c(360, 360);
        cairo_t* cr = c.cr();
        const double cx = 180, cy = 180;
        const Rgba* col = palettes[k];
        glow(
            c, [=](cairo_t* m) { circle(m, cx, cy, 60); }, 40, withAlpha(col[1], 0.55));
        // Gives 14, 16 and 18 rays. The count has to stay even, or two long rays would meet where
        // the circle closes.
        const int rays = 14 + k * 2;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < rays; ++i) {
            const double a = i * 2 * M_PI / rays + k * 0.2;
            // Even rays are long and odd ones short. The long ones end in a dot at radius 164 that
            // is 10 px in radius, reaching 174 of the 180 px available from the centre.
            const double r0 = 46, r1 = (i % 2 ? 128 : 156);
            const Rgba rc = col[i % 2];
            cairo_pattern_t* g = cairo_pattern_create_linear(cx + r0 * std::cos(a), cy + r0 * std::sin(a),
                                                             cx + r1 * std::cos(a), cy + r1 * std::sin(a));
            // Both stops share one colour and differ only in alpha, so a ray fades in from nothing
            // at r0 to solid at its tip.
            cairo_pattern_add_color_stop_rgba(g, 0, rc.r, rc.g, rc.b, 0.0);
            cairo_pattern_add_color_stop_rgba(g, 1, rc.r, rc.g, rc.b, 1.0);
            cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
            cairo_line_to(cr, cx + r1 * std::cos(a), cy + r1 * std::sin(a));
            cairo_set_source(cr, g);
            cairo_set_line_width(cr, 9);
            cairo_stroke(cr);
            // Drops only this function's reference; the context holds its own until another source
            // is set.
            cairo_pattern_destroy(g);
            circle(cr, cx + (r1 + 8) * std::cos(a), cy + (r1 + 8) * std::sin(a), i % 2 ? 8 : 10);
            setColour(cr, rc);
            cairo_fill(cr);
        }
        for (int i = 0; i < rays; ++i) {  // inner ring of sparks between the rays
            // The half step puts each spark midway between two rays.
            const double a = (i + 0.5) * 2 * M_PI / rays + k * 0.2;
            circle(cr, cx + 88 * std::cos(a), cy + 88 * std::sin(a), 5);
            setColour(cr, col[2]);
            cairo_fill(cr);
        }
        setColour(cr, pal::white);
        starPath(cr, cx, cy, 30, 0.42, 4, 0, 0.25);
        cairo_fill(cr);
        out.png(c, kAnimate + "Animation_element_fireworks" + std::to_string(k + 1) + "@2x~ipad.png");
    }
}

}  // namespace

void makeFigures(Output& out) {
    makePanda(out);
    makeFireworks(out);
}

}  // namespace assetgen
