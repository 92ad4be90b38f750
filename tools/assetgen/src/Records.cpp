// Pictures of the records browser and the app center: the group bubbles, the page dots and the
// placeholder shown while a banner picture loads.
//
// A bubble holds either a white date label (by date) or a character thumbnail scaled to 80 % of the
// bubble's width (by character). The "down" pictures are drawn over the "up" picture of a selected
// bubble, so they are rings with a clear middle: the selected date bubble is White_up + Blue_down with a
// blue label, the selected character bubble White_up + White_down.

#include <cmath>

#include "Assets.h"

namespace assetgen {

namespace {

const std::string kCommon = "data/qiaolumen/common/";
constexpr int kBubbleW = 250, kBubbleH = 230;
constexpr double kInset = 8, kRadius = 64;

void bubbleShape(cairo_t* cr) {
    roundedRect(cr, kInset, kInset, kBubbleW - 2 * kInset, kBubbleH - 2 * kInset - 4, kRadius);
}

void drawBubble(Canvas& c, const Rgba& top, const Rgba& bottom, const Rgba& rim) {
    cairo_t* cr = c.cr();
    softShadow(
        c,
        [](cairo_t* m) {
            cairo_translate(m, 0, 4);
            bubbleShape(m);
        },
        6, 0, 0, withAlpha(hex(0x2C5A82), 0.3));
    bubbleShape(cr);
    fillVertical(cr, kInset, kBubbleH - kInset, top, bottom);
    // Shine in the upper left.
    cairo_save(cr);
    cairo_translate(cr, 78, 42);
    cairo_rotate(cr, -0.25);
    cairo_scale(cr, 44, 14);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    setColour(cr, withAlpha(pal::white, 0.45));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, kInset + 2.5, kInset + 2.5);
    roundedRect(cr, 0, 0, kBubbleW - 2 * kInset - 5, kBubbleH - 2 * kInset - 9, kRadius - 2.5);
    cairo_restore(cr);
    strokeWith(cr, 5, rim);
}

void drawSelectionRing(Canvas& c, const Rgba& colour) {
    cairo_t* cr = c.cr();
    // A soft halo outside the ring; the middle stays clear so the bubble under it shows.
    glow(
        c, [](cairo_t* m) { bubbleShape(m); }, 10, withAlpha(colour, 0.55));
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_translate(cr, kInset + 8, kInset + 8);
    roundedRect(cr, 0, 0, kBubbleW - 2 * kInset - 16, kBubbleH - 2 * kInset - 20, kRadius - 8);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, kInset + 5, kInset + 5);
    roundedRect(cr, 0, 0, kBubbleW - 2 * kInset - 10, kBubbleH - 2 * kInset - 14, kRadius - 5);
    cairo_restore(cr);
    strokeWith(cr, 10, colour);
    cairo_save(cr);
    cairo_translate(cr, kInset + 12, kInset + 12);
    roundedRect(cr, 0, 0, kBubbleW - 2 * kInset - 24, kBubbleH - 2 * kInset - 28, kRadius - 12);
    cairo_restore(cr);
    strokeWith(cr, 2.5, withAlpha(colour, 0.45));
    // A small star on the upper right corner marks the chosen group.
    setColour(cr, hex(0xFFD43B));
    starPath(cr, kBubbleW - 30, 30, 22, 0.45, 5, 0.2, 0.35);
    cairo_fill_preserve(cr);
    strokeWith(cr, 3, pal::white);
}

void makeBubbles(Output& out) {
    {
        Canvas c(kBubbleW, kBubbleH);
        drawBubble(c, hex(0x7DC0F7), hex(0x3F92E6), withAlpha(pal::white, 0.95));
        out.png(c, kCommon + "historyBubbleBlue_up@2x~ipad.png");
    }
    {
        Canvas c(kBubbleW, kBubbleH);
        drawBubble(c, pal::white, hex(0xEEF6FF), hex(0xBFDDF8));
        out.png(c, kCommon + "historyBubbleWhite_up@2x~ipad.png");
    }
    {
        Canvas c(kBubbleW, kBubbleH);
        drawSelectionRing(c, pal::segmentBlue);
        out.png(c, kCommon + "historyBubbleBlue_down@2x~ipad.png");
    }
    {
        Canvas c(kBubbleW, kBubbleH);
        drawSelectionRing(c, pal::segmentPink);
        out.png(c, kCommon + "historyBubbleWhite_down@2x~ipad.png");
    }
}

void makePageDots(Output& out) {
    for (int sel = 0; sel < 2; ++sel) {
        Canvas c(28, 28);
        cairo_t* cr = c.cr();
        circle(cr, 14, 14, 12);
        setColour(cr, sel ? pal::white : withAlpha(pal::white, 0.6));
        cairo_fill(cr);
        circle(cr, 14, 14, sel ? 9 : 8);
        setColour(cr, sel ? pal::orange : hex(0xA9B6C6));
        cairo_fill(cr);
        out.png(c, sel ? "ui/common/page_dot_sel.png" : "ui/common/page_dot_unsel.png");
    }
}

void makeCover(Output& out) {
    // On the dark banner strip while its picture loads: a soft card with a picture sign.
    Canvas c(480, 320);
    cairo_t* cr = c.cr();
    roundedRect(cr, 4, 4, 472, 312, 36);
    fillVertical(cr, 4, 316, hex(0xE9F4FF), hex(0xD4E6F7));
    cairo_save(cr);
    roundedRect(cr, 4, 4, 472, 312, 36);
    cairo_clip(cr);
    // Hills and a sun.
    cairo_move_to(cr, 0, 320);
    cairo_line_to(cr, 0, 250);
    cairo_curve_to(cr, 90, 170, 170, 170, 250, 240);
    cairo_curve_to(cr, 310, 190, 400, 160, 480, 230);
    cairo_line_to(cr, 480, 320);
    cairo_close_path(cr);
    setColour(cr, hex(0xB7D9A4));
    cairo_fill(cr);
    circle(cr, 360, 100, 38);
    setColour(cr, hex(0xFFE08A));
    cairo_fill(cr);
    cairo_restore(cr);
    roundedRect(cr, 6, 6, 468, 308, 34);
    strokeWith(cr, 4, withAlpha(pal::white, 0.9));
    out.png(c, "ui/common/cover_defult.png");
}

}  // namespace

void makeRecords(Output& out) {
    makeBubbles(out);
    makePageDots(out);
    makeCover(out);
}

}  // namespace assetgen
