// Button pictures. Two families share one look (a bright face on a darker lip, a white rim and a
// glossy top): tiles that stretch as scale-9 (their corners stay inside the 18 px caps the app uses)
// and round icon buttons. The pressed picture sinks onto its lip and turns a little darker.

#include <cmath>

#include "Assets.h"
#include "Fonts.h"

namespace assetgen {

namespace {

// Names are appended directly, so the closing slash is needed. The path is relative to the
// Output's root.
const std::string kCommon = "data/qiaolumen/common/";

// Measures in pixels of the finished picture. The rim's corners use radius - rim, so radius must
// stay larger than rim; the menu tile has 16 - 3.5 = 12.5.
struct TileStyle {
    double radius = 16;  // corner radius; at most the scale-9 cap less the rim
    double lip = 7;      // height of the darker edge under the face
    double rim = 3;      // white inner rim
};

// A rectangular button face filling the picture.
void drawTile(Canvas& c, const Rgba& face, bool pressed, const TileStyle& st) {
    cairo_t* cr = c.cr();
    const double W = c.width(), H = c.height();
    // Lip and face are equal boxes, the lip placed st.lip lower, with 1 px left free around both.
    // With H = 150 and lip 8, the face runs from 1 to 141 and the lip box from 9 to 149, so 8 px
    // show below the face.
    const double x = 1, w = W - 2, faceH = H - 2 - st.lip;
    // Pressing moves the face down by 80% of the lip and leaves the lip where it is. With lip 8
    // the face drops 6.4 px and 1.6 px of the edge stays visible.
    const double top = pressed ? 1 + st.lip * 0.8 : 1;
    const Rgba base = pressed ? shade(face, -0.14) : face;
    if (!pressed) {
        roundedRect(cr, x, 1 + st.lip, w, faceH, st.radius);
        setColour(cr, shade(face, -0.32));
        cairo_fill(cr);
    } else {
        roundedRect(cr, x, 1 + st.lip, w, faceH, st.radius);
        // The lip is darkened from the original face colour, not from base, so the pressed shade
        // is not applied twice.
        setColour(cr, shade(face, -0.40));
        cairo_fill(cr);
    }
    roundedRect(cr, x, top, w, faceH, st.radius);
    fillVertical(cr, top, top + faceH, shade(base, 0.22), shade(base, -0.06));
    // Gloss over the upper part.
    roundedRect(cr, x + st.rim + 4, top + st.rim + 3, w - 2 * (st.rim + 4), faceH * 0.42, st.radius * 0.6);
    // The gloss fades out towards the middle of the face and is weaker when pressed, so a sunk
    // button catches less light. Its box ends a little before the gradient does.
    fillVertical(cr, top, top + faceH * 0.5, withAlpha(pal::white, pressed ? 0.18 : 0.32),
                 withAlpha(pal::white, 0.04));
    // A stroke lies half on each side of its path. Inset by rim, it covers the band from half a
    // rim to one and a half rims from the edge, so a thin line of face colour remains outside it.
    roundedRect(cr, x + st.rim, top + st.rim, w - 2 * st.rim, faceH - 2 * st.rim, st.radius - st.rim);
    strokeWith(cr, st.rim, withAlpha(pal::white, pressed ? 0.55 : 0.8));
}

// A round button of radius r centred at (cx, cy) (the lip hangs below); icon draws in white on top.
void drawRound(Canvas& c, double cx, double cy, double r, const Rgba& face, bool pressed,
               const std::function<void(cairo_t*, double cx, double cy, double r)>& icon) {
    // Pressing works as in drawTile: the lip stays in place and the face sinks by 80% of its
    // height. The shadow follows the lip's disc, so it does not move either.
    cairo_t* cr = c.cr();
    const double lip = r * 0.09;
    const double top = pressed ? lip * 0.8 : 0;
    const Rgba base = pressed ? shade(face, -0.14) : face;
    softShadow(
        c, [=](cairo_t* m) { circle(m, cx, cy + lip, r); }, 6, 0, 3, withAlpha(hex(0x1E3A5A), 0.25));
    circle(cr, cx, cy + lip, r);
    setColour(cr, shade(face, pressed ? -0.40 : -0.32));
    cairo_fill(cr);
    circle(cr, cx, cy + top, r);
    fillVertical(cr, cy + top - r, cy + top + r, shade(base, 0.25), shade(base, -0.08));
    // Gloss.
    cairo_save(cr);
    cairo_translate(cr, cx, cy + top - r * 0.42);
    cairo_scale(cr, r * 0.68, r * 0.40);
    circle(cr, 0, 0, 1);
    // The ellipse is a unit circle built under a scale. Restoring before the fill keeps the path
    // but returns to canvas pixels, which is what the gradient's coordinates below are given in.
    cairo_restore(cr);
    fillVertical(cr, cy + top - r * 0.85, cy + top, withAlpha(pal::white, pressed ? 0.22 : 0.36),
                 withAlpha(pal::white, 0.02));
    // The rim is 0.07 r wide around a circle of 0.94 r, so it lies between 0.905 r and 0.975 r,
    // wholly inside the face.
    circle(cr, cx, cy + top, r - r * 0.06);
    strokeWith(cr, r * 0.07, withAlpha(pal::white, pressed ? 0.6 : 0.85));
    // An empty icon is allowed; the mode buttons pass nullptr and draw a digit instead. The icon
    // receives the sunk centre, so it moves with the face, and the save and restore keep its line
    // caps, joins and widths from leaking into later drawing.
    if (icon) {
        cairo_save(cr);
        icon(cr, cx, cy + top, r);
        cairo_restore(cr);
    }
}

// Icons, drawn white with a soft darker outline so they read on any face.
void iconStroke(cairo_t* cr, double width, const Rgba& outline) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline is the same line drawn 6 px wider, so 3 px show on each side of the white.
    // Preserving the path lets the second stroke use it again; the last stroke clears it.
    cairo_set_line_width(cr, width + 6);
    setColour(cr, withAlpha(outline, 0.35));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    setColour(cr, pal::white);
    cairo_stroke(cr);
}

void iconFill(cairo_t* cr, const Rgba& outline) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Here the 6 px line is centred on the shape's edge. The white fill then hides the inner half,
    // so 3 px of outline remain outside.
    cairo_set_line_width(cr, 6);
    setColour(cr, withAlpha(outline, 0.35));
    cairo_stroke_preserve(cr);
    setColour(cr, pal::white);
    cairo_fill(cr);
}

// The icon makers return a lambda that holds its colours by value, so it stays valid in a table
// after the maker has returned. drawRound calls it later with the face's centre and radius.
auto arrowLeft(const Rgba& outline) {
    return [=](cairo_t* cr, double cx, double cy, double r) {
        const double s = r * 0.46;
        cairo_move_to(cr, cx + s, cy);
        cairo_line_to(cr, cx - s, cy);
        cairo_move_to(cr, cx - s * 0.05, cy - s * 0.85);
        cairo_line_to(cr, cx - s, cy);
        cairo_line_to(cr, cx - s * 0.05, cy + s * 0.85);
        // Shaft and head are one path with a single stroke. Stroked apart, the translucent outline
        // would double up where they meet.
        iconStroke(cr, r * 0.2, outline);
    };
}

// One shape serves both directions: d is 1 or -1 and mirrors every x offset.
auto triangle(bool right, const Rgba& outline) {
    return [=](cairo_t* cr, double cx, double cy, double r) {
        const double s = r * 0.42, d = right ? 1 : -1;
        // The triangle's centre of mass lies 0.13 s behind ox, so moving ox 0.12 s towards the tip
        // brings the weight almost back to the middle of the button.
        const double ox = cx + d * s * 0.12;
        cairo_move_to(cr, ox + d * s, cy);
        cairo_line_to(cr, ox - d * s * 0.7, cy - s * 0.95);
        cairo_line_to(cr, ox - d * s * 0.7, cy + s * 0.95);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Three layers on one path: a wide translucent outline, a white stroke that fattens the
        // triangle and rounds its corners, and the fill for the inside. The outline is 6 px wider
        // than the white stroke, so 3 px of it stay visible.
        cairo_set_line_width(cr, r * 0.16 + 6);
        setColour(cr, withAlpha(outline, 0.35));
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, r * 0.16);
        setColour(cr, pal::white);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    };
}

auto circularArrow(const Rgba& outline) {
    return [=](cairo_t* cr, double cx, double cy, double r) {
        const double s = r * 0.44;
        // The arc runs clockwise from -63 to 225 degrees, that is 288 degrees, leaving a gap of 72
        // degrees at the upper right for the arrow head.
        const double a0 = -M_PI * 0.35, a1 = M_PI * 1.25;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, s, a0, a1);
        iconStroke(cr, r * 0.17, outline);
        // Arrow head at the start of the arc, pointing along the turn.
        const double hx = cx + s * std::cos(a0), hy = cy + s * std::sin(a0);
        const double tx = -std::sin(a0), ty = std::cos(a0);  // tangent (clockwise in y-down)
        const double nx = std::cos(a0), ny = std::sin(a0);
        const double len = r * 0.36, wid = r * 0.26;
        // The tip lies ahead of the arc's start, against the direction in which the arc was drawn,
        // so the arrow reads as a counter-clockwise turn. The two base corners sit a quarter of
        // len back along the arc, wid to either side. For r = 60, len is 21.6: the tip is 16.2 px
        // ahead and the base 5.4 px behind.
        cairo_move_to(cr, hx - tx * len * 0.75, hy - ty * len * 0.75);
        cairo_line_to(cr, hx + tx * len * 0.25 + nx * wid, hy + ty * len * 0.25 + ny * wid);
        cairo_line_to(cr, hx + tx * len * 0.25 - nx * wid, hy + ty * len * 0.25 - ny * wid);
        cairo_close_path(cr);
        iconFill(cr, outline);
    };
}

// Both diagonals go into one stroke, so the outline is not painted twice where they cross.
auto cross(const Rgba& outline) {
    return [=](cairo_t* cr, double cx, double cy, double r) {
        const double s = r * 0.36;
        cairo_move_to(cr, cx - s, cy - s);
        cairo_line_to(cr, cx + s, cy + s);
        cairo_move_to(cr, cx + s, cy - s);
        cairo_line_to(cr, cx - s, cy + s);
        iconStroke(cr, r * 0.2, outline);
    };
}

// An open book: the writing records.
auto book(const Rgba& outline, const Rgba& faceColour) {
    return [=](cairo_t* cr, double cx, double cy, double r) {
        const double w = r * 0.5, h = r * 0.56;
        // side is -1 for the left page and 1 for the right, and mirrors each x about the spine.
        // The right page comes second, so its outline runs over the left page and marks the spine.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, cx, cy - h * 0.72);
            cairo_curve_to(cr, cx + side * w * 0.4, cy - h * 0.95, cx + side * w * 0.8, cy - h * 0.95,
                           cx + side * w * 1.08, cy - h * 0.8);
            cairo_line_to(cr, cx + side * w * 1.08, cy + h * 0.75);
            cairo_curve_to(cr, cx + side * w * 0.8, cy + h * 0.6, cx + side * w * 0.4, cy + h * 0.6, cx,
                           cy + h * 0.85);
            cairo_close_path(cr);
            iconFill(cr, outline);
            // Lines of writing.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (int k = 0; k < 3; ++k) {
                // Three lines at 0.35 h above the centre, then 0.03 h and 0.41 h below it. Their
                // outer ends rise slightly, like the top of the page.
                const double y = cy - h * 0.35 + k * h * 0.38;
                cairo_move_to(cr, cx + side * w * 0.25, y);
                cairo_line_to(cr, cx + side * w * 0.82, y - h * 0.06);
            }
            // Lines in the colour of the button's face look as if they were cut through the white
            // page. Pass the same colour here as the button is drawn with.
            strokeWith(cr, r * 0.06, withAlpha(faceColour, 0.9));
        }
        // The star goes on after both pages, so it lies over the corner of the right one.
        setColour(cr, hex(0xFFD43B));
        starPath(cr, cx + w * 0.95, cy - h * 0.95, r * 0.2, 0.45, 5, 0.1, 0.3);
        cairo_fill(cr);
    };
}

// These tiles are left blank: no text or icon is drawn on them. Each device has its own size and a
// style scaled to match.
void makeMenuButtons(Output& out) {
    struct Set {
        const char* dir;
        int w, h;
        TileStyle style;
    } sets[] = {
        {"ui/ipad/mainmenu/", 220, 150, {16, 8, 3.5}},
        {"ui/iphone/mainmenu/", 160, 110, {15, 6, 3}},
    };
    for (const Set& s : sets) {
        for (int pressed = 0; pressed < 2; ++pressed) {
            Canvas c(s.w, s.h);
            drawTile(c, pal::grape, pressed, s.style);
            out.png(c, std::string(s.dir) + (pressed ? "FM_btn_kaishi_sel.png" : "FM_btn_kaishi.png"));
        }
    }
}

void makeTitleButtons(Output& out) {
    // The lesson's 字 普 粤 演 buttons: a 120 px title sits on them at their own size.
    for (int pressed = 0; pressed < 2; ++pressed) {
        Canvas c(160, 150);
        // The corner takes 17 px plus the 1 px margin, which just fills the 18 px cap.
        drawTile(c, pal::blue, pressed, {17, 8, 3.5});
        out.png(c, kCommon + (pressed ? "btn_bg_d.png" : "btn_bg.png"));
    }
}

void makeRoundButtons(Output& out) {
    // One row per button: both file names, the picture size, the face colour and the icon. A
    // further button under the common folder needs only another row.
    struct Round {
        std::string normal, pressed;
        int w, h;
        Rgba face;
        std::function<void(cairo_t*, double, double, double)> icon;
    };
    const Round rounds[] = {
        {"confirmBackBtn@2x~ipad.png", "confirmBackBtn_d@2x~ipad.png", 156, 160, pal::orange,
         arrowLeft(hex(0xA24E00))},
        {"preBtn@2x~ipad.png", "preBtn_d@2x~ipad.png", 150, 150, pal::green, triangle(false, pal::greenDark)},
        {"nextBtn@2x~ipad.png", "nextBtn_d@2x~ipad.png", 150, 150, pal::green,
         triangle(true, pal::greenDark)},
        {"historyBtn@2x~ipad.png", "historyBtn_d@2x~ipad.png", 156, 160, pal::grape,
         book(pal::grapeDark, pal::grape)},
        {"btn_retry.png", "btn_retry_d.png", 156, 160, pal::orange, circularArrow(hex(0xA24E00))},
        {"practiceCloseBtn@2x~ipad.png", "practiceCloseBtn_d@2x~ipad.png", 110, 110, pal::red,
         cross(hex(0x8E1F1F))},
    };
    for (const Round& b : rounds) {
        for (int pressed = 0; pressed < 2; ++pressed) {
            Canvas c(b.w, b.h);
            // The radius is 43% of the shorter side: 64.5 for a 150 px picture, 67.08 for 156 by
            // 160.
            const double r = std::min(b.w, b.h) * 0.5 - std::min(b.w, b.h) * 0.07;
            // The centre is raised by 0.05 r because the lip hangs 0.09 r below the face. In a 150
            // px picture the lip ends near 142, which leaves about 8 px for the shadow.
            drawRound(c, b.w * 0.5, b.h * 0.5 - r * 0.05, r, b.face, pressed, b.icon);
            out.png(c, kCommon + (pressed ? b.pressed : b.normal));
        }
    }
    // This pair is drawn apart from the table because its files go to ui/common rather than
    // kCommon, and its centre and radius are set by hand.
    for (int pressed = 0; pressed < 2; ++pressed) {
        Canvas c(140, 140);
        drawRound(c, 70, 66, 60, pal::blue, pressed, circularArrow(pal::blueDark));
        out.png(c, pressed ? "ui/common/player_reopen_h.png" : "ui/common/player_reopen.png");
    }
}

// Writes six pictures, two for each of the digits 1 to 3. None of them has a pressed form.
void makeModeButtons(Output& out) {
    // "_2": a mode that is not the current one; "_3": the current mode, bright and starred.
    for (int n = 1; n <= 3; ++n) {
        for (int current = 0; current < 2; ++current) {
            Canvas c(150, 150);
            cairo_t* cr = c.cr();
            const double cx = 75, cy = 72, r = 64;
            if (current) {
                // The glow has to be painted before the button, so that only its soft edge shows
                // around the disc.
                glow(
                    c, [=](cairo_t* m) { circle(m, cx, cy, r + 4); }, 10, withAlpha(hex(0xFFE066), 0.9));
                drawRound(c, cx, cy, r - 2, pal::orange, false, nullptr);
            } else {
                softShadow(
                    c, [=](cairo_t* m) { circle(m, cx, cy + 4, r - 4); }, 6, 0, 3,
                    withAlpha(hex(0x1E3A5A), 0.22));
                // The same disc 5 px lower serves as a thin lip under the white face, in place of
                // the one drawRound would make.
                circle(cr, cx, cy + 5, r - 4);
                setColour(cr, hex(0xB9D9F5));
                cairo_fill(cr);
                circle(cr, cx, cy, r - 4);
                fillVertical(cr, cy - r, cy + r, pal::white, hex(0xEAF4FD));
                circle(cr, cx, cy, r - 10);
                // The ring covers radii 50.5 to 57.5 inside a disc of 60, so a narrow white edge
                // stays outside it.
                strokeWith(cr, 7, hex(0x8CC4F2));
            }
            TextStyle st;
            st.font = Font::Rounded;
            st.size = 92;
            st.embolden = 3;
            if (current) {
                st.fill = pal::white;
                st.outline = hex(0xB25400);
                st.outlineWidth = 4;
            } else {
                st.fill = pal::blue;
            }
            // The digit goes on after the face in both cases. No button here is pressed, so (cx,
            // cy) is the true centre of the face.
            drawText(c, st, std::to_string(n), cx, cy);
            if (current) {
                setColour(cr, hex(0xFFE45C));
                starPath(cr, 124, 26, 20, 0.45, 5, 0.15, 0.35);
                cairo_fill_preserve(cr);
                strokeWith(cr, 3, pal::white);
            }
            // The current picture of mode 2, for instance, becomes btn_number_2_3@2x~ipad.png.
            out.png(c,
                    kCommon + "btn_number_" + std::to_string(n) + (current ? "_3" : "_2") + "@2x~ipad.png");
        }
    }
}

// The stroke-order button: a small practice square with numbered strokes, on a green tile.
void makeStrokeOrderButton(Output& out) {
    for (int pressed = 0; pressed < 2; ++pressed) {
        Canvas c(160, 150);
        cairo_t* cr = c.cr();
        drawTile(c, pal::green, pressed, {17, 8, 3.5});
        // Close to the 6.4 px by which drawTile sinks this face (80% of lip 8), so the square
        // appears to move with it.
        const double top = pressed ? 7 : 0;
        // 71 is the middle of the unpressed face, which runs from 1 to 141. Everything drawn on
        // the square is placed from cx and cy.
        const double cx = 80, cy = 71 + top, s = 94;
        roundedRect(cr, cx - s / 2, cy - s / 2, s, s, 12);
        setColour(cr, pal::paper);
        cairo_fill_preserve(cr);
        strokeWith(cr, 3, hex(0xE8736C));
        const double dash[] = {6, 5};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_move_to(cr, cx - s / 2 + 6, cy);
        cairo_line_to(cr, cx + s / 2 - 6, cy);
        cairo_move_to(cr, cx, cy - s / 2 + 6);
        cairo_line_to(cr, cx, cy + s / 2 - 6);
        strokeWith(cr, 2, withAlpha(hex(0xE8736C), 0.6));
        // The dash pattern stays set on the context until it is cleared; without this the strokes
        // of the character would come out dashed.
        cairo_set_dash(cr, nullptr, 0, 0);
        // 十: first stroke done (dark), second stroke the new one (red).
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The strokes are painted in writing order, so the new red one crosses over the finished
        // dark one.
        cairo_move_to(cr, cx - 30, cy - 6);
        cairo_line_to(cr, cx + 30, cy - 9);
        strokeWith(cr, 11, pal::ink);
        cairo_move_to(cr, cx + 1, cy - 34);
        cairo_line_to(cr, cx - 1, cy + 34);
        strokeWith(cr, 11, pal::red);
        // Each badge sits near the start of its stroke and has the stroke's colour for its digit.
        // If a stroke's start moves, move its badge as well.
        const struct {
            double x, y;
            const char* n;
            Rgba col;
        } badges[] = {{cx - 36, cy - 24, "1", pal::ink}, {cx + 25, cy - 33, "2", pal::red}};
        for (const auto& b : badges) {
            circle(cr, b.x, b.y, 12);
            setColour(cr, hex(0xFFD43B));
            cairo_fill_preserve(cr);
            strokeWith(cr, 2, pal::white);
            TextStyle st;
            st.size = 19;
            st.fill = b.col;
            st.embolden = 0.8;
            drawText(c, st, b.n, b.x, b.y);
        }
        out.png(c, kCommon + (pressed ? "practiceBtn-03-s2@2x~ipad.png" : "practiceBtn-03@2x~ipad.png"));
    }
}

void makeDialogBox(Output& out) {
    // Stretched as scale-9 with 12 px insets: the corner and the rim stay inside those 12 px.
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    // Three nested boxes: a white one, a blue panel inset by 5 px that leaves the white border,
    // and a faint line inside the panel. The radii shrink inwards from 12 to 8 to 6.
    roundedRect(cr, 0, 0, 128, 128, 12);
    setColour(cr, pal::white);
    cairo_fill(cr);
    roundedRect(cr, 5, 5, 118, 118, 8);
    fillVertical(cr, 5, 123, hex(0x4AA6F2), hex(0x2F7FD3));
    roundedRect(cr, 8, 8, 112, 112, 6);
    strokeWith(cr, 1.5, withAlpha(pal::white, 0.35));
    out.png(c, "ui/common/alert_bg.png");
}

void makeNavigationBar(Output& out) {
    {
        // Stretched to the whole bar in both directions: a plain vertical gradient with a light edge.
        Canvas c(64, 128);
        cairo_t* cr = c.cr();
        // No rounded corners or sideways detail, so stretching the picture in width changes
        // nothing. The light and dark edges do grow with the height.
        cairo_rectangle(cr, 0, 0, 64, 128);
        fillVertical(cr, 0, 128, hex(0x56B1F5), hex(0x3489DA));
        cairo_rectangle(cr, 0, 0, 64, 3);
        setColour(cr, withAlpha(pal::white, 0.35));
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 122, 64, 6);
        setColour(cr, hex(0x2A6FB8));
        cairo_fill(cr);
        out.png(c, "ui/navibar/bg.png");
    }
    for (int pressed = 0; pressed < 2; ++pressed) {
        Canvas c(112, 100);
        cairo_t* cr = c.cr();
        // Only the face and the arrow move down by 3 px; the darker plate beneath stays. It shows
        // 6 px below the face at rest and 3 px when pressed.
        const double top = pressed ? 3 : 0;
        roundedRect(cr, 4, 8, 104, 88, 26);
        setColour(cr, withAlpha(hex(0x1E5A9E), 0.45));
        cairo_fill(cr);
        roundedRect(cr, 4, 4 + top, 104, 86, 26);
        fillVertical(cr, 4, 90, pressed ? hex(0xD6EBFF) : pal::white,
                     pressed ? hex(0xB5D8FA) : hex(0xE3F1FF));
        // Shaft and head share one path and both add top, so the arrow sinks with the face and is
        // stroked once.
        cairo_move_to(cr, 70, 47 + top);
        cairo_line_to(cr, 40, 47 + top);
        cairo_move_to(cr, 56, 27 + top);
        cairo_line_to(cr, 36, 47 + top);
        cairo_line_to(cr, 56, 67 + top);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        strokeWith(cr, 11, pal::blueDark);
        out.png(c, pressed ? "ui/navibar/back_d.png" : "ui/navibar/back.png");
    }
}

}  // namespace

// Each maker draws on canvases of its own and passes only finished pictures to out, so none
// depends on another having run first.
void makeButtons(Output& out) {
    makeMenuButtons(out);
    makeTitleButtons(out);
    makeRoundButtons(out);
    makeModeButtons(out);
    makeStrokeOrderButton(out);
    makeDialogBox(out);
    makeNavigationBar(out);
}

}  // namespace assetgen
