// The lesson's own pictures: the writing sheet with its 田 grid, the illustration frame and the four
// guide markers. Their sizes and the grid's place are fixed with the course pictures (tools/README.md).

#include <cmath>

#include "Assets.h"
#include "Fonts.h"

namespace assetgen {

namespace {

const std::string kCommon = "data/qiaolumen/common/";

// The practice grid occupies these sheet pixels; the character pictures are drawn to match.
constexpr double kGridLeft = 100, kGridTop = 100, kGridSize = 1000;
const Rgba kGridRed = hex(0xE8736C);

void makeWritingSheet(Output& out) {
    Canvas c(1200, 1200);
    cairo_t* cr = c.cr();
    softShadow(
        c, [](cairo_t* m) { roundedRect(m, 22, 26, 1156, 1156, 64); }, 16, 0, 6,
        withAlpha(hex(0x2C5A82), 0.28));
    roundedRect(cr, 18, 18, 1164, 1164, 64);
    fillVertical(cr, 18, 1182, hex(0xFFFEF8), hex(0xFFF6E4));
    roundedRect(cr, 36, 36, 1128, 1128, 50);
    strokeWith(cr, 8, hex(0xF7B96E));
    // Little stars in the four corners of the margin.
    const Rgba stars[] = {hex(0xFFC93D), hex(0x7CC7FF), hex(0xFF8FB8), hex(0x8EDB6E)};
    const double corners[4][2] = {{68, 68}, {1132, 68}, {68, 1132}, {1132, 1132}};
    for (int i = 0; i < 4; ++i) {
        setColour(cr, stars[i]);
        starPath(cr, corners[i][0], corners[i][1], 17, 0.45, 5, i * 0.3, 0.35);
        cairo_fill(cr);
    }
    // The 田 grid: a solid square and dashed centre lines.
    const double mid = kGridLeft + kGridSize / 2;
    const double dash[] = {26, 18};
    cairo_set_dash(cr, dash, 2, 9);
    cairo_move_to(cr, kGridLeft, mid);
    cairo_line_to(cr, kGridLeft + kGridSize, mid);
    cairo_move_to(cr, mid, kGridTop);
    cairo_line_to(cr, mid, kGridTop + kGridSize);
    strokeWith(cr, 3.5, withAlpha(kGridRed, 0.7));
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_rectangle(cr, kGridLeft, kGridTop, kGridSize, kGridSize);
    strokeWith(cr, 6, kGridRed);
    out.png(c, kCommon + "writing_sheet_bg@2x~ipad.png");
}

void makeIllustrationFrame(Output& out) {
    Canvas c(680, 680);
    cairo_t* cr = c.cr();
    softShadow(
        c, [](cairo_t* m) { roundedRect(m, 14, 18, 652, 652, 60); }, 12, 0, 5,
        withAlpha(hex(0x2C5A82), 0.28));
    roundedRect(cr, 10, 10, 660, 660, 62);
    fillVertical(cr, 10, 670, hex(0xFFD45E), hex(0xFFB13D));
    // White dots along the band.
    setColour(cr, withAlpha(pal::white, 0.75));
    for (int i = 0; i < 11; ++i) {
        const double t = 80 + i * 52;
        circle(cr, t, 24, 4.5);
        circle(cr, t, 656, 4.5);
        circle(cr, 24, t, 4.5);
        circle(cr, 656, t, 4.5);
    }
    cairo_fill(cr);
    roundedRect(cr, 36, 36, 608, 608, 44);
    setColour(cr, pal::white);
    cairo_fill(cr);
    roundedRect(cr, 42, 42, 596, 596, 40);
    fillVertical(cr, 42, 638, hex(0xF4FBFF), hex(0xFFF7E6));
    out.png(c, kCommon + "letter_image_bg.png");
}

void makeGuideMarkers(Output& out) {
    const double cx = 40, cy = 40;
    {  // start: a green disc with a white dot
        Canvas c(80, 80);
        cairo_t* cr = c.cr();
        softShadow(
            c, [=](cairo_t* m) { circle(m, cx, cy, 30); }, 5, 0, 2, withAlpha(hex(0x1E3A20), 0.35));
        circle(cr, cx, cy, 31);
        setColour(cr, pal::white);
        cairo_fill(cr);
        circle(cr, cx, cy, 27);
        fillVertical(cr, cy - 27, cy + 27, hex(0x74DB6E), hex(0x2F9E3C));
        circle(cr, cx, cy, 11);
        setColour(cr, pal::white);
        cairo_fill(cr);
        out.png(c, kCommon + "writing_guide_point_start@2x~ipad.png");
    }
    {  // middle: a small blue ring
        Canvas c(80, 80);
        cairo_t* cr = c.cr();
        circle(cr, cx, cy, 19);
        setColour(cr, withAlpha(pal::white, 0.9));
        cairo_fill(cr);
        circle(cr, cx, cy, 15);
        strokeWith(cr, 6, hex(0x3D9BEF));
        circle(cr, cx, cy, 5);
        setColour(cr, withAlpha(hex(0x3D9BEF), 0.6));
        cairo_fill(cr);
        out.png(c, kCommon + "writing_guide_point_middle@2x~ipad.png");
    }
    {  // end: a red target
        Canvas c(80, 80);
        cairo_t* cr = c.cr();
        circle(cr, cx, cy, 36);
        setColour(cr, withAlpha(pal::white, 0.85));
        cairo_fill(cr);
        circle(cr, cx, cy, 31);
        strokeWith(cr, 7, hex(0xE8453C));
        circle(cr, cx, cy, 18);
        strokeWith(cr, 5, hex(0xE8453C));
        circle(cr, cx, cy, 7);
        setColour(cr, hex(0xE8453C));
        cairo_fill(cr);
        out.png(c, kCommon + "writing_guide_point_end@2x~ipad.png");
    }
    {  // animating: an arrow along +x; the app turns it to the stroke's direction
        Canvas c(80, 80);
        cairo_t* cr = c.cr();
        auto arrow = [=](cairo_t* m) {
            cairo_move_to(m, 8, cy - 8);
            cairo_line_to(m, 42, cy - 8);
            cairo_line_to(m, 42, cy - 24);
            cairo_line_to(m, 74, cy);
            cairo_line_to(m, 42, cy + 24);
            cairo_line_to(m, 42, cy + 8);
            cairo_line_to(m, 8, cy + 8);
            cairo_close_path(m);
        };
        softShadow(c, arrow, 4, 0, 2, withAlpha(hex(0x5A2A00), 0.35));
        arrow(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 6);
        setColour(cr, pal::white);
        cairo_stroke_preserve(cr);
        fillVertical(cr, cy - 24, cy + 24, hex(0xFFB44D), hex(0xFF7A1A));
        out.png(c, kCommon + "writing_guide_point_animating@2x~ipad.png");
    }
}

}  // namespace

void makeLesson(Output& out) {
    makeWritingSheet(out);
    makeIllustrationFrame(out);
    makeGuideMarkers(out);
}

}  // namespace assetgen
