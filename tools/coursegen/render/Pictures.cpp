#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The character picture is as high as the 1536 window; the 1200x1200 sheet, centred vertically on the
// window, covers its rows 168..1368. Outlines are in sheet pixels, stroke data in picture half-pixels.
constexpr int kPictureWidth = 1272;
constexpr int kPictureHeight = 1536;
constexpr double kSheetSize = 1200;
constexpr double kSheetTop = (kPictureHeight - kSheetSize) / 2;
constexpr double kGridOrigin = 100;  // the writing grid of the sheet: (100,100)-(1100,1100)
constexpr double kGridSize = 1000;
constexpr double kGridTop = kSheetTop + kGridOrigin;  // the grid's top row in the picture
constexpr double kMarkerHalf = 40;  // marker pictures are 80x80; the animated hint is drawn 1.5x
constexpr double kHintHalf = 60;
constexpr double kHitHalf = 70;  // marker box grown by 30 on each side on a 2048x1536 window

struct Rgb {
    double r, g, b;
};
constexpr Rgb rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}

constexpr Rgb kModelGrey = rgb(198, 198, 198);
constexpr Rgb kInkDone = rgb(62, 58, 56);
constexpr Rgb kInkNew = rgb(226, 48, 44);
constexpr Rgb kInkLater = rgb(226, 224, 222);
constexpr Rgb kPaper = rgb(255, 252, 244);
constexpr Rgb kGridLine = rgb(238, 196, 186);
constexpr Rgb kPinyin = rgb(37, 101, 130);
constexpr Rgb kJyutping = rgb(196, 92, 36);

void setColour(cairo_t* cr, Rgb c, double a = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void strokePath(cairo_t* cr, const Stroke& s) {
    const auto& o = s.outline;
    for (size_t i = 0; i < o.size();) {
        const int op = int(o[i]);
        if (op == 0 && i + 2 < o.size()) {
            cairo_move_to(cr, o[i + 1], o[i + 2]);
            i += 3;
        } else if (op == 1 && i + 2 < o.size()) {
            cairo_line_to(cr, o[i + 1], o[i + 2]);
            i += 3;
        } else if (op == 2 && i + 6 < o.size()) {
            cairo_curve_to(cr, o[i + 1], o[i + 2], o[i + 3], o[i + 4], o[i + 5], o[i + 6]);
            i += 7;
        } else {
            cairo_close_path(cr);
            i += 1;
        }
    }
}

// Fills the strokes [from, to) of the character, its grid mapped onto the square (x, y, size).
void fillStrokes(cairo_t* cr, const Character& c, size_t from, size_t to, double x, double y, double size,
                 Rgb colour) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / kGridSize, size / kGridSize);
    cairo_translate(cr, -kGridOrigin, -kGridOrigin);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setColour(cr, colour);
    for (size_t i = from; i < to && i < c.strokes.size(); ++i) {
        cairo_new_path(cr);
        strokePath(cr, c.strokes[i]);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A practice square: white, with the dashed centre lines of the writing grid.
void practiceSquare(cairo_t* cr, double x, double y, double size, double radius) {
    roundedRect(cr, x, y, size, size, radius);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    setColour(cr, kGridLine);
    cairo_set_line_width(cr, std::max(1.5, size / 250));
    cairo_stroke(cr);
    const double dash = std::max(4.0, size / 40);
    cairo_set_dash(cr, &dash, 1, 0);
    cairo_move_to(cr, x + size / 2, y + size * 0.04);
    cairo_line_to(cr, x + size / 2, y + size * 0.96);
    cairo_move_to(cr, x + size * 0.04, y + size / 2);
    cairo_line_to(cr, x + size * 0.96, y + size / 2);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Draws text centred on cx with its baseline at y, shrunk to fit maxWidth.
void centredText(cairo_t* cr, const Fonts& fonts, const std::string& text, double cx, double y, double size,
                 double maxWidth, Rgb colour) {
    cairo_set_font_face(cr, fonts.text());
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    if (e.x_advance > maxWidth) {
        size *= maxWidth / e.x_advance;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &e);
    }
    setColour(cr, colour);
    cairo_move_to(cr, cx - e.x_advance / 2, y);
    cairo_show_text(cr, text.c_str());
}

// Draws a reading after its label ("普", "粤"): the label in the Chinese face, the reading in the
// reading face, together centred on cx with their baseline at y and shrunk to fit maxWidth.
void readingText(cairo_t* cr, const Fonts& fonts, const std::string& label, const std::string& reading,
                 double cx, double y, double size, double maxWidth, Rgb colour) {
    const std::string gap = label + " ";
    auto widths = [&](double sz, double& labelW, double& readingW) {
        cairo_text_extents_t e;
        cairo_set_font_face(cr, fonts.text());
        cairo_set_font_size(cr, sz);
        cairo_text_extents(cr, gap.c_str(), &e);
        labelW = e.x_advance;
        cairo_set_font_face(cr, fonts.reading());
        // The reading font is drawn a little smaller: its letters are larger than the Kai face's at one size.
        cairo_set_font_size(cr, sz * 0.86);
        cairo_text_extents(cr, reading.c_str(), &e);
        readingW = e.x_advance;
    };
    double labelW = 0, readingW = 0;
    widths(size, labelW, readingW);
    if (labelW + readingW > maxWidth) {
        size *= maxWidth / (labelW + readingW);
        widths(size, labelW, readingW);
    }
    setColour(cr, colour);
    const double x = cx - (labelW + readingW) / 2;
    cairo_set_font_face(cr, fonts.text());
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, gap.c_str());
    cairo_set_font_face(cr, fonts.reading());
    cairo_set_font_size(cr, size * 0.86);
    cairo_move_to(cr, x + labelW, y);
    cairo_show_text(cr, reading.c_str());
}

// Splits UTF-8 text into its characters.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// One word of a word card centred on cx: its characters in the Chinese face with the card's own
// character picked out in colour, its pinyin below in the reading face, both shrunk to maxWidth.
void cardWord(cairo_t* cr, const Fonts& fonts, const CardWord& w, const std::string& own, double cx,
              double top, double maxWidth) {
    const std::vector<std::string> chars = characters(w.word);
    double size = std::min(104.0, maxWidth / std::max<size_t>(1, chars.size()));
    cairo_set_font_face(cr, fonts.text());
    cairo_set_font_size(cr, size);
    double width = 0;
    std::vector<double> advances;
    for (const auto& ch : chars) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, ch.c_str(), &e);
        advances.push_back(e.x_advance);
        width += e.x_advance;
    }
    double x = cx - width / 2;
    for (size_t k = 0; k < chars.size(); ++k) {
        setColour(cr, chars[k] == own ? rgb(214, 88, 60) : rgb(60, 60, 60));
        cairo_move_to(cr, x, top + size * 0.88);
        cairo_show_text(cr, chars[k].c_str());
        x += advances[k];
    }
    cairo_set_font_face(cr, fonts.reading());
    double pinyinSize = 44;
    cairo_set_font_size(cr, pinyinSize);
    cairo_text_extents_t e;
    cairo_text_extents(cr, w.pinyin.c_str(), &e);
    if (e.x_advance > maxWidth) {
        pinyinSize *= maxWidth / e.x_advance;
        cairo_set_font_size(cr, pinyinSize);
        cairo_text_extents(cr, w.pinyin.c_str(), &e);
    }
    setColour(cr, kPinyin);
    cairo_move_to(cr, cx - e.x_advance / 2, top + 166);
    cairo_show_text(cr, w.pinyin.c_str());
}

cairo_surface_t* newSurface(int w, int h) {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// Pastel tile colours of the thumbnails, in turn along the course.
constexpr Rgb kTiles[] = {rgb(255, 200, 100), rgb(130, 200, 240), rgb(160, 215, 125),
                          rgb(245, 150, 150), rgb(195, 165, 240), rgb(110, 210, 195)};

}  // namespace

cairo_surface_t* drawModel(const Character& c) {
    cairo_surface_t* s = newSurface(kPictureWidth, kPictureHeight);
    cairo_t* cr = cairo_create(s);
    fillStrokes(cr, c, 0, c.strokes.size(), kGridOrigin, kGridTop, kGridSize, kModelGrey);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* drawChart(const Character& c, const Fonts& fonts) {
    cairo_surface_t* s = newSurface(1200, 1200);
    cairo_t* cr = cairo_create(s);
    // Paper over the sheet's grid, leaving the sheet's own border visible.
    roundedRect(cr, 70, 70, 1060, 1060, 36);
    setColour(cr, kPaper);
    cairo_fill(cr);

    const int n = std::max<int>(1, int(c.strokes.size()));
    const int cols = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + cols - 1) / cols;
    const double gap = 20;
    const double cell = std::min(
        560.0, std::min((kGridSize - gap * (cols - 1)) / cols, (kGridSize - gap * (rows - 1)) / rows));
    const double x0 = kGridOrigin + (kGridSize - (cols * cell + (cols - 1) * gap)) / 2;
    const double y0 = kGridOrigin + (kGridSize - (rows * cell + (rows - 1) * gap)) / 2;
    for (int i = 0; i < int(c.strokes.size()); ++i) {
        const double x = x0 + (i % cols) * (cell + gap);
        const double y = y0 + (i / cols) * (cell + gap);
        practiceSquare(cr, x, y, cell, cell * 0.06);
        fillStrokes(cr, c, i + 1, c.strokes.size(), x, y, cell, kInkLater);
        fillStrokes(cr, c, 0, i, x, y, cell, kInkDone);
        fillStrokes(cr, c, i, i + 1, x, y, cell, kInkNew);
        // Where the new stroke begins.
        if (!c.strokes[i].demo.empty()) {
            const auto& p = c.strokes[i].demo.front();
            const double k = cell / kGridSize;
            cairo_arc(cr, x + (2 * p.x - kGridOrigin) * k, y + (2 * p.y - kGridTop) * k,
                      std::max(3.0, cell * 0.022), 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        }
        // Step number.
        const double r = cell * 0.085;
        cairo_arc(cr, x + r * 1.25, y + r * 1.25, r, 0, 2 * M_PI);
        setColour(cr, kInkNew);
        cairo_fill(cr);
        centredText(cr, fonts, std::to_string(i + 1), x + r * 1.25, y + r * 1.25 + r * 0.45, r * 1.25,
                    r * 1.8, rgb(255, 255, 255));
    }
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* drawThumb(const Character& c) {
    cairo_surface_t* s = newSurface(160, 160);
    cairo_t* cr = cairo_create(s);
    const Rgb tile = kTiles[c.index % (sizeof kTiles / sizeof kTiles[0])];
    cairo_arc(cr, 80, 80, 77, 0, 2 * M_PI);
    setColour(cr, tile);
    cairo_fill(cr);
    cairo_arc(cr, 80, 80, 65, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    fillStrokes(cr, c, 0, c.strokes.size(), 28, 28, 104, kInkDone);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* drawIllustration(const Character& c, const Fonts& fonts) {
    cairo_surface_t* s = newSurface(680, 680);
    cairo_t* cr = cairo_create(s);
    roundedRect(cr, 40, 40, 600, 600, 48);
    setColour(cr, rgb(255, 248, 232));
    cairo_fill_preserve(cr);
    setColour(cr, rgb(244, 204, 140));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);

    std::vector<cairo_surface_t*> pics;
    for (unsigned cp : c.emoji) {
        if (cairo_surface_t* e = fonts.emoji(cp))
            pics.push_back(e);
        else
            std::fprintf(stderr, "%s: the emoji font has no U+%04X\n", c.key.c_str(), cp);
    }

    if (pics.empty() && !c.words.empty()) {
        // A word card: the words that a child meets the character in, side by side on a light panel.
        roundedRect(cr, 86, 84, 508, 264, 28);
        setColour(cr, rgb(255, 255, 255));
        cairo_fill(cr);
        const size_t n = std::min<size_t>(2, c.words.size());
        for (size_t k = 0; k < n; ++k) {
            const double cx = n == 1 ? 340 : 340 + (k == 0 ? -124 : 124);
            cardWord(cr, fonts, c.words[k], c.character, cx, 120, 224);
        }
        practiceSquare(cr, 86, 376, 228, 18);
        fillStrokes(cr, c, 0, c.strokes.size(), 86, 376, 228, kInkDone);
        readingText(cr, fonts, "普", c.pinyin, 472, 480, 78, 290, kPinyin);
        readingText(cr, fonts, "粤", c.jyutping, 472, 575, 56, 290, kJyutping);
    } else if (pics.empty()) {
        practiceSquare(cr, 170, 80, 340, 24);
        fillStrokes(cr, c, 0, c.strokes.size(), 170, 80, 340, kInkDone);
        readingText(cr, fonts, "普", c.pinyin, 340, 530, 80, 520, kPinyin);
        readingText(cr, fonts, "粤", c.jyutping, 340, 610, 58, 520, kJyutping);
    } else {
        // The picture(s) on top: one large emoji, or a small grid of them for a count.
        const int k = int(pics.size());
        const int cols = k <= 3 ? k : k == 4 ? 2 : 3;
        const int rows = (k + cols - 1) / cols;
        const double area_w = 480, area_h = 270, top = 78;
        const double size = std::min(area_w / cols, area_h / rows) * (k == 1 ? 1.0 : 0.92);
        for (int i = 0; i < k; ++i) {
            const int row = i / cols;
            const int inRow = std::min(cols, k - row * cols);
            const double cx = 340 + ((i % cols) - (inRow - 1) / 2.0) * (area_w / cols) * (k == 1 ? 0 : 1);
            const double cy = top + area_h / rows * (row + 0.5);
            const double w = cairo_image_surface_get_width(pics[i]);
            const double h = cairo_image_surface_get_height(pics[i]);
            const double scale = size / std::max(w, h);
            cairo_save(cr);
            cairo_translate(cr, cx - w * scale / 2, cy - h * scale / 2);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, pics[i], 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        practiceSquare(cr, 86, 376, 228, 18);
        fillStrokes(cr, c, 0, c.strokes.size(), 86, 376, 228, kInkDone);
        readingText(cr, fonts, "普", c.pinyin, 472, 480, 78, 290, kPinyin);
        readingText(cr, fonts, "粤", c.jyutping, 472, 575, 56, 290, kJyutping);
    }
    for (auto* p : pics) cairo_surface_destroy(p);
    cairo_destroy(cr);
    return s;
}

namespace {

cairo_surface_t* load(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "sheet: cannot read %s\n", path.c_str());
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

void place(cairo_t* cr, cairo_surface_t* pic, double x, double y, double scale) {
    if (!pic) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, pic, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Where the lesson puts things on a window, y up from the bottom-left corner, computed with the
// lesson's own formulas from the sizes of the pictures it loads.
struct LessonScreen {
    double W = 2048, H = 1536, s = 1;
    int sheetW = 0, sheetH = 0, sx = 0, sy = 0;                        // writing sheet (and pad)
    int pictureW = 0, pictureH = 0, wordOffsetx = 0, wordOffsety = 0;  // character picture

    LessonScreen(double w, double h, cairo_surface_t* sheet, cairo_surface_t* model)
        : W(w), H(h), s(h / 1536) {
        sheetW = int((sheet ? cairo_image_surface_get_width(sheet) : kSheetSize) * s);
        sheetH = int((sheet ? cairo_image_surface_get_height(sheet) : kSheetSize) * s);
        sx = int(W - sheetW - int(s * 72));
        sy = int((H - sheetH) * 0.5);
        pictureW = int((model ? cairo_image_surface_get_width(model) : kPictureWidth) * s);
        pictureH = int((model ? cairo_image_surface_get_height(model) : kPictureHeight) * s);
        wordOffsetx = int(W - pictureW);
        wordOffsety = int((H - pictureH) * 0.5);
    }
    double scaled(int v) const { return v * 2 * H / 1536; }  // data half-pixels -> screen units
    // Centre of a marker sprite of on-screen size w x h at guide point g.
    void marker(const GuidePoint& g, double w, double h, double& x, double& y) const {
        x = int(wordOffsetx + scaled(g.x) + w * 0.5);
        y = int(wordOffsety + H - scaled(g.y) - h * 0.5);
    }
    // Hit rectangle of guide point g (bottom-left corner, width, height).
    void hitBox(const GuidePoint& g, double w, double h, double& x, double& y, double& bw, double& bh) const {
        const int m = int(W * 60 / 2048), half = m / 2;
        x = int(wordOffsetx + scaled(g.x) - half);
        y = int(wordOffsety + H - scaled(g.y) - h - half);
        bw = int(m + w);
        bh = int(m + h);
    }
    // A demonstration point: converted into pad coordinates as the pad does, then onto the screen.
    void demo(const DemoPoint& d, double& x, double& y) const {
        const int padX = sx, padY = sy;  // the pad lies over the sheet; its frame height is the sheet's
        const double padx = scaled(d.x) + wordOffsetx - padX;
        const double pady = sheetH - scaled(d.y) + padY + wordOffsety;
        x = padx + padX;
        y = pady + padY;
    }
};

}  // namespace

cairo_surface_t* drawContactSheet(const std::vector<const Character*>& chars, const std::string& res) {
    const double k = 0.4;  // artwork drawn at 40 %
    const double rowH = kPictureHeight * k + 30;
    const int width = int(2 * (kPictureWidth * k + 10) + kSheetSize * k + 10 + 170 + 340 + 30);
    cairo_surface_t* s = newSurface(width, int(rowH * chars.size() + 20));
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.93, 0.91, 0.86);
    cairo_paint(cr);
    const std::string base = res + "/data/qiaolumen/";
    // The interface pictures the lesson puts around the course pictures (absent ones are skipped).
    cairo_surface_t* sheet = load(base + "common/writing_sheet_bg@2x~ipad.png");
    cairo_surface_t* frame = load(base + "common/letter_image_bg.png");
    cairo_surface_t* markerPic[4] = {load(base + "common/writing_guide_point_start@2x~ipad.png"),
                                     load(base + "common/writing_guide_point_middle@2x~ipad.png"),
                                     load(base + "common/writing_guide_point_end@2x~ipad.png"),
                                     load(base + "common/writing_guide_point_animating@2x~ipad.png")};
    double y = 15;
    for (const Character* c : chars) {
        double x = 15;
        cairo_surface_t* model = load(base + "letter/" + c->stem + "@2x~ipad.png");
        // 1. Picture space, from the stroke data alone: the picture's bounds, the sheet and its grid where
        // the
        //    contract puts them, every stroke's demonstration path (thin), hit boxes (faint) and markers
        //    (start green, middle blue, end red, hint orange arrow).
        cairo_rectangle(cr, x + 0.5, y + 0.5, kPictureWidth * k - 1, kPictureHeight * k - 1);
        cairo_set_source_rgb(cr, 0.75, 0.73, 0.7);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, x, y + kSheetTop * k, kSheetSize * k, kSheetSize * k);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        cairo_rectangle(cr, x + kGridOrigin * k, y + kGridTop * k, kGridSize * k, kGridSize * k);
        setColour(cr, kGridLine);
        cairo_stroke(cr);
        place(cr, model, x, y, k);
        for (size_t si = 0; si < c->strokes.size(); ++si) {
            const auto& st = c->strokes[si];
            cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.8);
            cairo_set_line_width(cr, 1.2);
            for (size_t i = 0; i < st.demo.size(); ++i) {
                const double px = x + 2 * st.demo[i].x * k, py = y + 2 * st.demo[i].y * k;
                if (i == 0)
                    cairo_move_to(cr, px, py);
                else
                    cairo_line_to(cr, px, py);
            }
            cairo_stroke(cr);
            for (const auto& g : st.guides) {
                const double half = g.type == 3 ? kHintHalf : kMarkerHalf;
                const double cx = x + (2 * g.x + half) * k, cy = y + (2 * g.y + half) * k;
                if (g.type == 3) {
                    const double a = g.angle * M_PI / 180, len = 22;
                    cairo_set_source_rgba(cr, 0.95, 0.55, 0.05, 0.9);
                    cairo_set_line_width(cr, 3);
                    cairo_move_to(cr, cx - std::cos(a) * len / 2, cy - std::sin(a) * len / 2);
                    cairo_line_to(cr, cx + std::cos(a) * len / 2, cy + std::sin(a) * len / 2);
                    cairo_stroke(cr);
                    cairo_arc(cr, cx + std::cos(a) * len / 2, cy + std::sin(a) * len / 2, 3.5, 0, 2 * M_PI);
                    cairo_fill(cr);
                    continue;
                }
                cairo_rectangle(cr, cx - kHitHalf * k, cy - kHitHalf * k, 2 * kHitHalf * k, 2 * kHitHalf * k);
                cairo_set_source_rgba(cr, 0.2, 0.3, 0.9, 0.06);
                cairo_fill(cr);
                const Rgb col = g.type == 0   ? rgb(30, 170, 60)
                                : g.type == 2 ? rgb(220, 40, 40)
                                              : rgb(40, 90, 220);
                cairo_arc(cr, cx, cy, g.type == 1 ? 6 : 9, 0, 2 * M_PI);
                setColour(cr, col, 0.9);
                cairo_set_line_width(cr, 2.5);
                cairo_stroke(cr);
            }
            for (const auto& g : st.guides)
                if (g.type == 0) {
                    cairo_set_font_size(cr, 14);
                    cairo_set_source_rgb(cr, 0, 0.4, 0);
                    cairo_move_to(cr, x + (2 * g.x + 2 * kMarkerHalf) * k, y + (2 * g.y) * k);
                    cairo_show_text(cr, std::to_string(si + 1).c_str());
                }
        }
        x += kPictureWidth * k + 10;
        // 2. The lesson's screen, right part of a 2048x1536 window: sheet and model where the lesson's layout
        //    puts them, the last stroke's real marker pictures (hints 1.5x, rotated) and hit boxes, and every
        //    stroke's demonstration points (dark dots), all placed by the lesson's formulas, none by the
        //    data's picture coordinates. A wrong contract shows as markers and dots off the model.
        const LessonScreen L(2048, 1536, sheet, model);
        const double cropX = std::min(L.sx, L.wordOffsetx);
        auto at = [&](double sxp, double syp, double& cx, double& cy) {  // screen (y up) -> this panel
            cx = x + (sxp - cropX) * k;
            cy = y + (L.H - syp) * k;
        };
        double px, py;
        cairo_rectangle(cr, x, y, (L.W - cropX) * k, L.H * k);
        cairo_set_source_rgb(cr, 0.86, 0.84, 0.8);
        cairo_fill(cr);
        at(L.sx, L.sy + L.sheetH, px, py);
        place(cr, sheet, px, py, k * L.s);
        at(L.wordOffsetx, L.wordOffsety + L.pictureH, px, py);
        place(cr, model, px, py, k * L.s);
        if (!c->strokes.empty()) {
            for (const auto& g : c->strokes.back().guides) {
                cairo_surface_t* pic = markerPic[std::clamp(g.type, 0, 3)];
                const double scale = L.s * (g.type == 3 ? 1.5 : 1.0);
                const double w = (pic ? cairo_image_surface_get_width(pic) : 2 * kMarkerHalf) * scale;
                const double h = (pic ? cairo_image_surface_get_height(pic) : 2 * kMarkerHalf) * scale;
                if (g.type != 3) {
                    double bx, by, bw, bh;
                    L.hitBox(g, w, h, bx, by, bw, bh);
                    at(bx, by + bh, px, py);
                    cairo_rectangle(cr, px, py, bw * k, bh * k);
                    cairo_set_source_rgba(cr, 0.2, 0.3, 0.9, 0.5);
                    cairo_set_line_width(cr, 1);
                    cairo_stroke(cr);
                }
                if (!pic) continue;
                double mx, my;
                L.marker(g, w, h, mx, my);
                at(mx, my, px, py);
                cairo_save(cr);
                cairo_translate(cr, px, py);
                cairo_rotate(cr, g.angle * M_PI / 180);  // clockwise on screen
                cairo_scale(cr, k * scale, k * scale);
                cairo_set_source_surface(cr, pic, -w / scale / 2, -h / scale / 2);
                cairo_paint_with_alpha(cr, g.type == 3 ? 0.7 : 1.0);
                cairo_restore(cr);
            }
        }
        cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.85);
        for (const auto& st : c->strokes)
            for (const auto& d : st.demo) {
                double dx, dy;
                L.demo(d, dx, dy);
                at(dx, dy, px, py);
                cairo_arc(cr, px, py, 2.2, 0, 2 * M_PI);
                cairo_fill(cr);
            }
        x += (L.W - cropX) * k + 10;
        // 3. The stroke-order chart over the sheet, level with the sheet of the other panels.
        cairo_surface_t* chart = load(base + "letter/letter_stroke_" + c->key + "@2x~ipad.png");
        place(cr, sheet, x, y + kSheetTop * k, k);
        place(cr, chart, x, y + kSheetTop * k, k);
        x += kSheetSize * k + 10;
        cairo_surface_t* thumb = load(base + "letter_thumb/L_" + c->key + "@2x~ipad.png");
        place(cr, thumb, x, y + kSheetTop * k, 1);
        cairo_set_font_size(cr, 16);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x, y + kSheetTop * k + 190);
        cairo_show_text(cr, c->key.c_str());
        x += 170;
        cairo_surface_t* illus = load(base + "letter_image/element_" + c->stem + "@2x~ipad.png");
        place(cr, frame, x, y + kSheetTop * k, 0.5);
        place(cr, illus, x, y + kSheetTop * k, 0.5);
        for (auto* p : {model, chart, thumb, illus})
            if (p) cairo_surface_destroy(p);
        y += rowH;
    }
    for (auto* p : {sheet, frame, markerPic[0], markerPic[1], markerPic[2], markerPic[3]})
        if (p) cairo_surface_destroy(p);
    cairo_destroy(cr);
    return s;
}
