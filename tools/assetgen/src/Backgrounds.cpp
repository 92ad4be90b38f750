// Full-window backgrounds (menu and the calmer screen background), the logo and the menu balloon.

#include <cmath>

#include "Assets.h"
#include "Fonts.h"

namespace assetgen {

namespace {

// One path lambda serves both the shadow and the body, so the two shapes cannot drift apart. The
// shadow falls 10 px lower and is laid down first, so the cloud covers all of it but the soft
// edge.
void drawCloud(Canvas& c, double x, double y, double w, double h) {
    auto path = [=](cairo_t* cr) { cloudPath(cr, x, y, w, h); };
    softShadow(c, path, 18, 0, 10, withAlpha(hex(0x5AA9DC), 0.22));
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // The cloud is filled into a temporary group and reaches the canvas as one finished picture.
    // Each push needs its matching pop before cairo_restore.
    cairo_push_group(cr);
    path(cr);
    fillVertical(cr, y, y + h, pal::white, hex(0xE6F4FF));
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Paints from back to front: glow, rays, disc, then the face. The sizes are all fractions of r
// except the glow's blur, which stays 60 px whatever the radius.
void drawSun(Canvas& c, double cx, double cy, double r) {
    cairo_t* cr = c.cr();
    glow(
        c, [=](cairo_t* m) { circle(m, cx, cy, r * 1.25); }, 60, withAlpha(hex(0xFFE066), 0.55));
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
        // Twelve rays stand 30 degrees apart, turned by 15 degrees so that none points straight up
        // or sideways. Even rays reach 1.65 r and odd ones 1.5 r.
        const double a = i * M_PI / 6 + M_PI / 12;
        // Rays start at 1.22 r and their round caps reach back 0.08 r, which leaves a gap of 0.14
        // r around the disc: about 16 px for r = 115.
        const double r0 = r * 1.22, r1 = r * (i % 2 ? 1.5 : 1.65);
        cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
        cairo_line_to(cr, cx + r1 * std::cos(a), cy + r1 * std::sin(a));
        strokeWith(cr, r * 0.16, hex(0xFFD84A));
    }
    circle(cr, cx, cy, r);
    // The light centre sits up and to the left. The far edge of the disc is about 1.42 r away from
    // it, just past the gradient's 1.4 r, so that edge takes the full outer colour.
    fillRadial(cr, cx - r * 0.3, cy - r * 0.3, r * 1.4, hex(0xFFF6B0), hex(0xFFC928));
    // A friendly face.
    setColour(cr, hex(0x7A4B12));
    circle(cr, cx - r * 0.33, cy - r * 0.12, r * 0.09);
    circle(cr, cx + r * 0.33, cy - r * 0.12, r * 0.09);
    cairo_fill(cr);
    // With y pointing down, angles between 0 and pi lie below the centre, so this arc is a smile.
    // cairo_arc would draw a line from an existing current point; the fill of the eyes has already
    // cleared the path.
    cairo_arc(cr, cx, cy + r * 0.08, r * 0.38, M_PI * 0.18, M_PI * 0.82);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    strokeWith(cr, r * 0.08, hex(0x7A4B12));
    setColour(cr, withAlpha(hex(0xFF8A6A), 0.5));
    circle(cr, cx - r * 0.55, cy + r * 0.22, r * 0.14);
    circle(cr, cx + r * 0.55, cy + r * 0.22, r * 0.14);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A hill line across the picture: a smooth curve through the given heights at even x steps.
void hillPath(cairo_t* cr, int width, int height, const std::vector<double>& ys) {
    // ys needs at least two heights, since one would make the divisor 0. Seven heights over 2048
    // px give steps of about 341 px.
    const double step = static_cast<double>(width) / (ys.size() - 1);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, height);
    cairo_line_to(cr, 0, ys[0]);
    for (size_t i = 1; i < ys.size(); ++i) {
        const double x0 = (i - 1) * step, x1 = i * step;
        // Both control points share the x halfway along the step, each at the height of its own
        // end. The curve is therefore level at every given height, so neighbouring pieces join
        // without a kink and never rise above or dip below their two ends.
        cairo_curve_to(cr, x0 + step * 0.5, ys[i - 1], x1 - step * 0.5, ys[i], x1, ys[i]);
    }
    // Closing along the bottom edge makes the line a solid area that can be filled; the caller
    // does the filling.
    cairo_line_to(cr, width, height);
    cairo_close_path(cr);
}

// baseY is the foot of the trunk, and the crown reaches about 1.27 times size above it. The trunk
// goes first because the crown has to cover its top end.
void drawTree(cairo_t* cr, double x, double baseY, double size) {
    cairo_save(cr);
    roundedRect(cr, x - size * 0.08, baseY - size * 0.55, size * 0.16, size * 0.55, size * 0.05);
    setColour(cr, hex(0xB9824F));
    cairo_fill(cr);
    circle(cr, x, baseY - size * 0.85, size * 0.42);
    circle(cr, x - size * 0.28, baseY - size * 0.62, size * 0.3);
    circle(cr, x + size * 0.28, baseY - size * 0.62, size * 0.3);
    // The three circles are one path, so a single gradient runs across the whole crown and no
    // seams show where they overlap. Its range, 1.3 to 0.3 times size above the foot, just
    // encloses the circles.
    fillVertical(cr, baseY - size * 1.3, baseY - size * 0.3, hex(0x7ED16A), hex(0x4FAE48));
    setColour(cr, withAlpha(pal::white, 0.35));
    circle(cr, x - size * 0.12, baseY - size * 1.0, size * 0.1);
    cairo_fill(cr);
    cairo_restore(cr);
}

// r is not the outer radius: petals of 0.62 r centred 0.9 r out make the flower reach 1.52 r, or
// about 23 px for r = 15. The yellow centre goes last to cover the inner ends of the petals.
void drawFlower(cairo_t* cr, double x, double y, double r, const Rgba& petal) {
    cairo_save(cr);
    setColour(cr, petal);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        circle(cr, x + r * 0.9 * std::cos(a), y + r * 0.9 * std::sin(a), r * 0.62);
    }
    cairo_fill(cr);
    setColour(cr, hex(0xFFD43B));
    circle(cr, x, y, r * 0.5);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Two mirrored curves meet at (x, y), the dip between the wings, and the wing tips lie s to either
// side. They are stroked as one line.
void drawBird(cairo_t* cr, double x, double y, double s) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x - s, y - s * 0.3);
    cairo_curve_to(cr, x - s * 0.6, y - s * 0.7, x - s * 0.2, y - s * 0.5, x, y);
    cairo_curve_to(cr, x + s * 0.2, y - s * 0.5, x + s * 0.6, y - s * 0.7, x + s, y - s * 0.3);
    strokeWith(cr, s * 0.18, withAlpha(pal::ink, 0.55));
    cairo_restore(cr);
}

// Layers are painted from far to near, so the order of the calls is the depth of the scene: sky,
// sun, clouds, birds, three hills, then flowers and grass. Moving a call changes what hides what.
void makeMainBackground(Output& out) {
    const int W = 2048, H = 1536;
    Canvas c(W, H);
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, W, H);
    // The gradient stops at 1150, and below that the bottom colour simply continues. The hills
    // cover that region later.
    fillVertical(cr, 0, 1150, pal::skyTop, pal::skyBottom);

    drawSun(c, 1790, 230, 115);
    drawCloud(c, 110, 170, 430, 200);
    drawCloud(c, 960, 90, 360, 165);
    drawCloud(c, 1420, 470, 300, 140);
    drawCloud(c, 470, 560, 250, 115);
    drawBird(cr, 700, 300, 34);
    drawBird(cr, 780, 250, 26);
    drawBird(cr, 1560, 760, 28);

    hillPath(cr, W, H, {1010, 950, 1000, 1060, 990, 930, 1000});
    // The gradient starts at 930, the smallest height in the list above, so the hill's top colour
    // falls on its highest crest. The other hill fills follow the same rule, so change both
    // numbers together.
    fillVertical(cr, 930, H, hex(0xCDEFAE), hex(0xB3E395));
    for (double x : {260.0, 1300.0, 1500.0, 1880.0}) {
        // The feet lie a little below the crest of the far hill, so the trees stand in the grass.
        // The two right-hand trees stand 20 px higher, and the one at 1500 is smaller.
        drawTree(cr, x, 1010 + (x > 1400 ? -20 : 0), x == 1500.0 ? 120 : 150);
    }
    hillPath(cr, W, H, {1170, 1120, 1150, 1210, 1160, 1120, 1140});
    fillVertical(cr, 1120, H, hex(0xA8E283), hex(0x8ED36C));
    hillPath(cr, W, H, {1330, 1280, 1300, 1350, 1300, 1270, 1310});
    fillVertical(cr, 1270, H, hex(0x86D067), hex(0x6EC153));

    // With a fixed seed, the same build scatters the plants alike on each run. Flowers and tufts
    // draw from one sequence, so an added or removed draw moves everything that comes after it.
    Random rnd(2048);
    const Rgba petals[] = {hex(0xFF8FB8), pal::white, hex(0xFFB74D), hex(0xC59BFF)};
    for (int i = 0; i < 46; ++i) {
        const double x = rnd.range(20, W - 20);
        // The near hill dips no lower than 1350, so starting at 1345 keeps the flowers on its
        // grass.
        const double y = rnd.range(1345, H - 20);
        // below(4) must match the number of petal colours.
        drawFlower(cr, x, y, rnd.range(9, 15), petals[rnd.below(4)]);
    }
    for (int i = 0; i < 26; ++i) {  // grass tufts on the middle hill
        // The middle hill's line is nowhere lower than 1210, so a foot at 1220 or more stands on
        // grass.
        const double x = rnd.range(20, W - 20), y = rnd.range(1220, 1290);
        cairo_move_to(cr, x - 10, y);
        cairo_line_to(cr, x - 4, y - 18);
        cairo_line_to(cr, x, y - 4);
        cairo_line_to(cr, x + 5, y - 22);
        cairo_line_to(cr, x + 10, y);
        cairo_close_path(cr);
        setColour(cr, hex(0x6CBF52));
        cairo_fill(cr);
    }
    out.png(c, "ui/common/main_bg.png");
}

// Same size as the menu background but paler. Confetti goes down first, so that the clouds and
// hills can cover it.
void makeScreenBackground(Output& out) {
    const int W = 2048, H = 1536;
    Canvas c(W, H);
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, W, H);
    fillVertical(cr, 0, H, hex(0xCDEEFF), hex(0xEAF8EF));

    // Soft scattered confetti: circles, little stars and plus signs in pale colours.
    Random rnd(1536);
    const Rgba tints[] = {pal::white, hex(0xFFE7A3), hex(0xFFD0E0), hex(0xC9E9FF), hex(0xD8F2C4)};
    for (int i = 0; i < 150; ++i) {
        // Stopping 160 px above the bottom, at 1376, keeps the centres of the confetti just above
        // the highest hill crest at 1380.
        const double x = rnd.range(0, W), y = rnd.range(0, H - 160);
        const double s = rnd.range(10, 26);
        const Rgba col = withAlpha(tints[rnd.below(5)], rnd.range(0.45, 0.8));
        const int kind = rnd.below(3);
        setColour(cr, col);
        if (kind == 0) {
            circle(cr, x, y, s * 0.5);
            cairo_fill(cr);
        } else if (kind == 1) {
            // Only stars draw a random rotation. The kind of one piece therefore affects the
            // numbers that all later pieces receive.
            starPath(cr, x, y, s * 0.7, 0.5, 5, rnd.range(0, 1), 0.4);
            cairo_fill(cr);
        } else {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, x - s * 0.45, y);
            cairo_line_to(cr, x + s * 0.45, y);
            cairo_move_to(cr, x, y - s * 0.45);
            cairo_line_to(cr, x, y + s * 0.45);
            // Both bars are stroked together. Two separate strokes of this translucent colour
            // would show a denser patch where they cross.
            strokeWith(cr, s * 0.25, col);
        }
    }
    drawCloud(c, 60, 60, 300, 130);
    drawCloud(c, 1640, 40, 320, 140);
    hillPath(cr, W, H, {1420, 1390, 1410, 1440, 1400, 1380, 1410});
    fillVertical(cr, 1380, H, hex(0xD5F2BF), hex(0xC2EAA6));
    hillPath(cr, W, H, {1480, 1460, 1470, 1490, 1465, 1450, 1475});
    fillVertical(cr, 1450, H, hex(0xB9E69B), hex(0xA6DD87));
    out.png(c, "ui/common/GK_beijing.png");
}

void drawBlockTile(Canvas& c, double cx, double cy, double size, double angle, const Rgba& colour,
                   const std::string& text) {
    cairo_t* cr = c.cr();
    // cairo keeps path points as already transformed, and cairo_restore does not drop the path.
    // The rotated outline therefore survives for the shadow code to fill.
    auto tile = [=](cairo_t* m) {
        cairo_save(m);
        cairo_translate(m, cx, cy);
        cairo_rotate(m, angle);
        roundedRect(m, -size / 2, -size / 2, size, size, size * 0.2);
        cairo_restore(m);
    };
    // The shadow's offset is applied outside the tile's rotation, so it falls down and to the
    // right by the same amount however the tile is tilted.
    softShadow(c, tile, 12, 4, 10, withAlpha(hex(0x1E4A7A), 0.35));
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    roundedRect(cr, -size / 2, -size / 2, size, size, size * 0.2);
    setColour(cr, pal::white);
    cairo_fill(cr);
    // The coloured face is inset by b on each side, and what remains of the white square is the
    // border: about 10 px for a tile of 224.
    const double b = size * 0.045;
    roundedRect(cr, -size / 2 + b, -size / 2 + b, size - 2 * b, size - 2 * b, size * 0.17);
    fillVertical(cr, -size / 2, size / 2, shade(colour, 0.25), shade(colour, -0.08));
    // Glossy top.
    roundedRect(cr, -size / 2 + b * 2, -size / 2 + b * 2, size - 4 * b, size * 0.36, size * 0.12);
    setColour(cr, withAlpha(pal::white, 0.22));
    cairo_fill(cr);
    cairo_restore(cr);
    TextStyle st;
    st.font = Font::Rounded;
    st.size = size * 0.72;
    st.fill = pal::white;
    st.outline = shade(colour, -0.45);
    st.outlineWidth = size * 0.03;
    st.embolden = size * 0.02;
    // The restore has removed the tile's translation and rotation, so the text gets its centre and
    // angle passed explicitly.
    drawText(c, st, text, cx, cy + size * 0.01, angle);
}

void makeLogo(Output& out) {
    // Shown at twice its size on the menu.
    Canvas c(560, 300);
    cairo_t* cr = c.cr();
    // The tiles tilt opposite ways. Even when tilted, a 224 px tile spans at most about 250 px, so
    // centres 260 px apart keep the two from touching.
    drawBlockTile(c, 150, 152, 224, -0.12, hex(0xFF8A3D), "练");
    drawBlockTile(c, 410, 148, 224, 0.10, hex(0x3D9BEF), "字");
    setColour(cr, hex(0xFFD43B));
    starPath(cr, 40, 40, 30, 0.45, 5, 0.2, 0.35);
    cairo_fill(cr);
    setColour(cr, hex(0xFF8FB8));
    starPath(cr, 530, 262, 22, 0.45, 5, -0.3, 0.35);
    cairo_fill(cr);
    setColour(cr, pal::white);
    starPath(cr, 520, 36, 14, 0.4, 4, 0, 0.2);
    cairo_fill(cr);
    out.png(c, "ui/logo_qiaolumen.png");
}

// rx and ry are half the width and height. The knot hangs a further 0.18 rx below the body, and
// makeBalloon starts its strings at that same depth.
void drawBalloon(Canvas& c, double cx, double cy, double rx, double ry, const Rgba& colour) {
    cairo_t* cr = c.cr();
    auto body = [=](cairo_t* m) {
        cairo_save(m);
        cairo_translate(m, cx, cy);
        cairo_scale(m, rx, ry);
        circle(m, 0, 0, 1);
        cairo_restore(m);
    };
    softShadow(c, body, 8, 3, 5, withAlpha(hex(0x1E4A7A), 0.25));
    // Knot.
    cairo_move_to(cr, cx, cy + ry - 2);
    // The tip of the knot lies 2 px inside the body, which is painted afterwards and hides the
    // join.
    cairo_line_to(cr, cx - rx * 0.14, cy + ry + rx * 0.18);
    cairo_line_to(cr, cx + rx * 0.14, cy + ry + rx * 0.18);
    cairo_close_path(cr);
    setColour(cr, shade(colour, -0.15));
    cairo_fill(cr);
    body(cr);
    fillRadial(cr, cx - rx * 0.35, cy - ry * 0.4, ry * 1.6, shade(colour, 0.45), shade(colour, -0.12));
    cairo_save(cr);
    cairo_translate(cr, cx - rx * 0.42, cy - ry * 0.42);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, rx * 0.16, ry * 0.3);
    circle(cr, 0, 0, 1);
    // Undoing the tilt and scale before the fill leaves the highlight's path as it was built, a
    // slanted ellipse.
    cairo_restore(cr);
    setColour(cr, withAlpha(pal::white, 0.6));
    cairo_fill(cr);
}

void makeBalloon(Output& out) {
    Canvas c(220, 340);
    cairo_t* cr = c.cr();
    const double tieX = 112, tieY = 318;
    struct B {
        double x, y, rx, ry;
        Rgba col;
        double bend;
    } balloons[] = {
        {62, 96, 52, 64, hex(0xFF5C6C), -20},
        {156, 86, 50, 62, hex(0xFFC83D), 22},
        {110, 152, 54, 66, hex(0x3D9BEF), 0},
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const B& b : balloons) {
        // The bottom of the knot, by the same formula as in drawBalloon: 96 + 64 + 52 * 0.18 =
        // 169.36 for the first balloon. Change both together or the string comes away.
        const double sy = b.y + b.ry + b.rx * 0.18;
        cairo_move_to(cr, b.x, sy);
        // A string leaves its balloon leaning by bend and reaches the tie from the opposite side,
        // which gives it a slight S. With bend 0 it is almost straight.
        cairo_curve_to(cr, b.x + b.bend, sy + 60, tieX - b.bend, tieY - 60, tieX, tieY);
        strokeWith(cr, 2.5, withAlpha(pal::ink, 0.7));
    }
    // All strings are already down, so a balloon covers any string passing behind it. Array order
    // is depth: the blue one, last, is in front.
    for (const B& b : balloons) drawBalloon(c, b.x, b.y, b.rx, b.ry, b.col);
    // A little bow where the strings meet.
    setColour(cr, hex(0xFF8FB8));
    cairo_move_to(cr, tieX, tieY);
    cairo_line_to(cr, tieX - 16, tieY - 9);
    cairo_line_to(cr, tieX - 16, tieY + 9);
    cairo_close_path(cr);
    cairo_move_to(cr, tieX, tieY);
    cairo_line_to(cr, tieX + 16, tieY - 9);
    cairo_line_to(cr, tieX + 16, tieY + 9);
    cairo_close_path(cr);
    cairo_fill(cr);
    circle(cr, tieX, tieY, 5);
    setColour(cr, hex(0xE0607F));
    cairo_fill(cr);
    out.png(c, "ui/common/qiqiu.png");
}

}  // namespace

// The four makers share nothing but out, and each uses a canvas of its own, so one can be changed
// without touching the others.
void makeBackgrounds(Output& out) {
    makeMainBackground(out);
    makeScreenBackground(out);
    makeLogo(out);
    makeBalloon(out);
}

}  // namespace assetgen
