// Mock screens put together from the generated pictures the way the app lays them out on a 2048x1536
// window (scale-9 buttons stretched to their titles, the logo at twice its size, ...), so the pictures
// can be judged together before the app runs. Only for looking at; nothing here is shipped.

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Assets.h"
#include "Fonts.h"

namespace assetgen {

namespace {

// Composes five PNG mock-ups: the menu, the quit dialog over it, the lesson, the records and the
// level grid. makePreviews runs the screen functions in turn. Each loads its pictures from the
// resource folder, paints them back to front on a canvas of its own and saves it, so the resources
// must already be on disk. A picture that can't be loaded is left out of its screen without an
// error; only the folder and the saves report through the shared error string. Layout values
// marked "y up" count from the bottom edge and are flipped with kH - y - height when drawn.
constexpr int kW = 2048, kH = 1536;
// Line height of the app's title font at 120 px (a Kai face: ascent + descent ~ 1.11 em).
constexpr int kLine120 = 133;

// Owns one cairo surface for its lifetime. Hand it on by reference, since a copy would release the
// same surface twice. After a failed load cairo still returns a surface object that may be
// destroyed, and w and h stay 0, which the drawing helpers test.
struct Picture {
    cairo_surface_t* s = nullptr;
    int w = 0, h = 0;
    explicit Picture(const std::string& path) {
        s = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            w = cairo_image_surface_get_width(s);
            h = cairo_image_surface_get_height(s);
        }
    }
    ~Picture() { cairo_surface_destroy(s); }
};

// Draws pic with its top-left at (x, y) (y down), scaled to (w, h).
void draw(cairo_t* cr, const Picture& pic, double x, double y, double w = -1, double h = -1) {
    if (pic.w == 0 || pic.h == 0) return;  // a missing picture would put the context in an error state
    // A negative size means the picture's own size, separately for width and height.
    if (w < 0) w = pic.w;
    if (h < 0) h = pic.h;
    cairo_save(cr);
    // Moving before scaling keeps x and y in window pixels. The source is set after both, because
    // cairo fixes a pattern to the transformation in force at that moment.
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / pic.w, h / pic.h);
    cairo_set_source_surface(cr, pic.s, 0, 0);
    // The filter belongs to the pattern that the line above has just created, so it has to be set
    // again for each draw.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Scale-9: corners of cap size kept, edges and middle stretched to (w, h).
void draw9(cairo_t* cr, const Picture& pic, double x, double y, double w, double h, double cap) {
    if (pic.w == 0 || pic.h == 0) return;
    // Cut lines in the picture (sx, sy) and in the window (dx, dy). The caps are equal in both, so
    // corners get scale 1. Picture and target must both be larger than 2 * cap each way, or a
    // middle cell has no size and its scale is unusable. A 276 wide button with cap 18 keeps 240
    // for the stretched middle.
    const double sx[4] = {0, cap, pic.w - cap, static_cast<double>(pic.w)};
    const double sy[4] = {0, cap, pic.h - cap, static_cast<double>(pic.h)};
    const double dx[4] = {x, x + cap, x + w - cap, x + w};
    const double dy[4] = {y, y + cap, y + h - cap, y + h};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            // The clip is set in window coordinates before the scaling; the whole picture is then
            // painted nine times and each pass shows one cell.
            cairo_rectangle(cr, dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
            cairo_clip(cr);
            cairo_translate(cr, dx[i], dy[j]);
            cairo_scale(cr, (dx[i + 1] - dx[i]) / (sx[i + 1] - sx[i]),
                        (dy[j + 1] - dy[j]) / (sy[j + 1] - sy[j]));
            // This shift is in picture pixels, as it follows the scale: it brings the cell's own
            // corner to the target corner.
            cairo_translate(cr, -sx[i], -sy[j]);
            cairo_set_source_surface(cr, pic.s, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
}

// The sorted file names of a folder (empty when it is missing).
std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            // Leaves out "." and ".." along with hidden files. The names come without the folder.
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting makes "the first picture" the same on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Callers pass the middle of the box the text belongs in, not a corner or a baseline.
void title(Canvas& c, const std::string& text, double size, double cx, double cy, const Rgba& colour) {
    TextStyle st;
    st.font = Font::Brush;
    st.size = size;
    st.fill = colour;
    drawText(c, st, text, cx, cy);
}

void menu(const std::string& res, const std::string& dir, std::string& error) {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    Picture bg(res + "/ui/common/main_bg.png"), balloon(res + "/ui/common/qiqiu.png"),
        logo(res + "/ui/logo_qiaolumen.png"), btn(res + "/ui/ipad/mainmenu/FM_btn_kaishi.png"),
        sel(res + "/ui/ipad/mainmenu/FM_btn_kaishi_sel.png");
    draw(cr, bg, 0, 0, kW, kH);
    draw(cr, balloon, balloon.w, balloon.h);
    const int lw = logo.w * 2, lh = logo.h * 2;
    // The lower third of the window (512) is left to the buttons and the logo is centred in the
    // rest. A doubled logo 400 high gets ly = 512 + (1024 - 400) / 2 = 824, so its top is drawn at
    // 1536 - 824 - 400 = 312.
    const int c0 = kH / 2 - kH / 6;
    const int ly = c0 + (kH - c0 - lh) / 2;  // y up
    draw(cr, logo, (kW - lw) / 2, kH - ly - lh, lw, lh);
    const char* titles[] = {"字库", "记录", "设置", "更多"};
    // Two glyphs of 120 plus a cap of 18 on either side: 276 x 169. Four of them leave 944, so the
    // gap is 188 and the buttons start at 188, 652, 1116 and 1580.
    const int bw = 2 * 120 + 36, bh = kLine120 + 36;
    const int gap = (kW - 4 * bw) / 5;
    const int by = (ly - bh) / 2;
    for (int i = 0; i < 4; ++i) {
        const int x = gap + i * (gap + bw);
        // The last button uses the selected picture, so both states can be compared in one row.
        draw9(cr, i == 3 ? sel : btn, x, kH - by - bh, bw, bh, 18);
        title(c, titles[i], 120, x + bw / 2.0, kH - by - bh / 2.0, pal::white);
    }
    // {false} turns the palette off, so the preview shows the colours without quantising. The
    // canvas is still in use afterwards: the dialog is painted over this same menu.
    savePng(c, dir + "/menu.png", {false}, error);

    // The quit dialog over the menu.
    Picture box(res + "/ui/common/alert_bg.png");
    const int w = kW / 2, h = kH / 2, x = (kW - w) / 2, y = (kH - h) / 2;
    draw9(cr, box, x, y, w, h, 12);
    // The veil covers the whole window at about 39 % black, the box included. Texts and buttons
    // come after it and keep their full brightness.
    cairo_rectangle(cr, 0, 0, kW, kH);
    setColour(cr, Rgba{0, 0, 0, 100 / 255.0});
    cairo_fill(cr);
    title(c, "退出游戏", 120, x + w / 2.0, y + 88, pal::white);
    title(c, "亲，确定要关闭游戏吗？", 96, x + w / 2.0, y + h / 2.0 - 40, pal::white);
    const int dbw = 2 * 108 + 36, dbh = 120 + 36;
    const int dgap = (w - 2 * dbw) / 3;
    for (int i = 0; i < 2; ++i) {
        // Equal gaps left of, between and right of the buttons: (1024 - 2 * 252) / 3 = 173, which
        // puts them at 685 and 1110.
        const int bx = x + (i + 1) * dgap + i * dbw;
        const int byd = y + h - 20 - dbh;
        draw9(cr, btn, bx, byd, dbw, dbh, 18);
        title(c, i == 0 ? "确定" : "取消", 108, bx + dbw / 2.0, byd + dbh / 2.0,
              i == 0 ? pal::white : pal::mint);
    }
    savePng(c, dir + "/dialog.png", {false}, error);
}

void lesson(const std::string& res, const std::string& dir, std::string& error) {
    const std::string cm = res + "/data/qiaolumen/common/";
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    Picture bg(res + "/ui/common/GK_beijing.png"), sheet(cm + "writing_sheet_bg@2x~ipad.png"),
        frame(cm + "letter_image_bg.png"), back(cm + "confirmBackBtn@2x~ipad.png"), btn(cm + "btn_bg.png"),
        pre(cm + "preBtn@2x~ipad.png"), next(cm + "nextBtn@2x~ipad.png"),
        m1(cm + "btn_number_1_3@2x~ipad.png"), m2(cm + "btn_number_2_2@2x~ipad.png"),
        m3(cm + "btn_number_3_2@2x~ipad.png"), order(cm + "practiceBtn-03@2x~ipad.png"),
        start(cm + "writing_guide_point_start@2x~ipad.png"),
        middle(cm + "writing_guide_point_middle@2x~ipad.png"),
        end(cm + "writing_guide_point_end@2x~ipad.png"),
        arrow(cm + "writing_guide_point_animating@2x~ipad.png");
    draw(cr, bg, 0, 0, kW, kH);
    const int sx = kW - sheet.w - 72, sy = (kH - sheet.h) / 2;  // y up
    const int sheetTop = kH - sy - sheet.h;
    draw(cr, sheet, sx, sheetTop);
    // The first course character when the course is there, else a stand-in in soft grey.
    const std::vector<std::string> letters = listDir(res + "/data/qiaolumen/letter");
    const std::vector<std::string> elements = listDir(res + "/data/qiaolumen/letter_image");
    if (!letters.empty()) {
        // Only the first name in sorted order is shown. It is set against the right window edge,
        // not against the sheet.
        Picture letter(res + "/data/qiaolumen/letter/" + letters.front());
        draw(cr, letter, kW - letter.w, (kH - letter.h) / 2);
    } else {
        TextStyle model;
        model.font = Font::Brush;
        model.size = 880;
        model.fill = hex(0xC8CCD4);
        drawText(c, model, "永", sx + 600, sheetTop + 600);
    }
    // Taking off 40 puts the middle of an 80 pixel marker on the point; the arrow below uses the
    // same offset to turn about its middle.
    draw(cr, start, sx + 560 - 40, sheetTop + 250 - 40);
    draw(cr, middle, sx + 600 - 40, sheetTop + 330 - 40);
    draw(cr, end, sx + 640 - 40, sheetTop + 410 - 40);
    cairo_save(cr);
    cairo_translate(cr, sx + 420, sheetTop + 560);
    cairo_rotate(cr, 0.5);
    cairo_scale(cr, 1.5, 1.5);
    draw(cr, arrow, -40, -40);
    cairo_restore(cr);
    // The frame is centred in the column left of the sheet, and fy makes its top edge level with
    // the sheet's.
    const int fx = (sx - frame.w) / 2, fy = sy + sheet.h - frame.h;
    draw(cr, frame, fx, kH - fy - frame.h);
    if (!elements.empty()) {
        Picture element(res + "/data/qiaolumen/letter_image/" + elements.front());
        // Fills the frame's width and keeps the proportions: 300 x 200 in a 600 wide frame becomes
        // 600 x 400. The max avoids a division by zero when the picture failed to load; draw then
        // skips it.
        draw(cr, element, fx, kH - fy - frame.h, frame.w, frame.w * element.h / std::max(1, element.w));
    }
    const int T = back.h + 8, m = 20;
    draw(cr, back, m, 4);
    const int zx = (kW - btn.w) / 2;
    // Gives the y-down top of an item of height h centred in the top bar of height T. With T = 128
    // and h = 100 it is 1536 - (1408 + 14) - 100 = 14.
    auto barTop = [&](int h) { return kH - ((kH - T) + (T - h) / 2) - h; };
    draw(cr, btn, zx, barTop(btn.h));
    title(c, "字", 120, zx + btn.w / 2.0, barTop(btn.h) + btn.h / 2.0 - 4, pal::white);
    const int px = zx - pre.w - m, nx = zx + btn.w + m;
    draw(cr, pre, px, barTop(pre.h));
    draw(cr, next, nx, barTop(next.h));
    // Spreads the three mode buttons between the back and previous buttons with four equal gaps,
    // taking the size of m1 for all three.
    const int gap = (px - (m + back.w) - 3 * m1.w) / 4;
    const Picture* modes[] = {&m1, &m2, &m3};
    for (int i = 0; i < 3; ++i) draw(cr, *modes[i], m + back.w + gap + i * (m1.w + gap), barTop(m1.h));
    const int bottom = sy, gap4 = (sx - 4 * btn.w) / 5;
    // Centres the button row between the sheet's bottom edge and the frame's bottom edge, both y
    // up.
    const int y = bottom + (fy - bottom - btn.h) / 2;
    const char* names[] = {"普", "粤", "演"};
    for (int i = 0; i < 4; ++i) {
        const int x = gap4 * (i + 1) + i * btn.w;
        if (i < 3) {
            draw(cr, btn, x, kH - y - btn.h);
            title(c, names[i], 120, x + btn.w / 2.0, kH - y - btn.h / 2.0 - 4, pal::white);
        } else {
            draw(cr, order, x, kH - y - order.h);
        }
    }
    savePng(c, dir + "/lesson.png", {false}, error);
}

void records(const std::string& res, const std::string& dir, std::string& error) {
    const std::string cm = res + "/data/qiaolumen/common/";
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    Picture bg(res + "/ui/common/GK_beijing.png"), back(cm + "confirmBackBtn@2x~ipad.png"),
        blueUp(cm + "historyBubbleBlue_up@2x~ipad.png"), whiteUp(cm + "historyBubbleWhite_up@2x~ipad.png"),
        blueDown(cm + "historyBubbleBlue_down@2x~ipad.png"), sheet(cm + "writing_sheet_bg@2x~ipad.png");
    draw(cr, bg, 0, 0, kW, kH);
    const int bw = 120 + 36, bh = kLine120 + 36, bar = bh + 16;
    draw9(cr, back, 40, (bar - bh) / 2, bw, bh, 18);
    title(c, "练字记录", 120, kW / 2.0, bar / 2.0, pal::titleBlue);
    title(c, "按日期", 120, 40 + 190, bar + kLine120 / 2.0 + 8, pal::segmentPink);
    title(c, "按汉字", 120, 40 + 190 + 420, bar + kLine120 / 2.0 + 8, pal::segmentBlue);
    const int top = bar + kLine120 + 8;
    const char* days[] = {"5月3日", "5月2日", "12月31日", "4月30日"};
    for (int i = 0; i < 4; ++i) {
        const int x = 40 + 40 + i * (40 + blueUp.w);
        draw(cr, i == 0 ? whiteUp : blueUp, x, top);
        // The ring has a clear middle and must go over the white bubble, or the bubble would hide
        // it.
        if (i == 0) draw(cr, blueDown, x, top);
        title(c, days[i], 48, x + blueUp.w / 2.0, top + blueUp.h / 2.0,
              i == 0 ? pal::segmentBlue : pal::white);
    }
    const int gy = top + blueUp.h + 20;
    const int cell = (kW - 80) / 4;
    for (int i = 0; i < 4; ++i) {
        // Five gaps of 40 inside side margins of 40 leave 1768, so each sheet is drawn as a square
        // of 442.
        const int iw = (kW - 80 - 40 * 5) / 4;
        draw(cr, sheet, 40 + 40 + i * (40 + iw), gy + 8, iw, iw);
    }
    (void)cell;
    savePng(c, dir + "/records.png", {false}, error);
}

// The level grid's first page with course thumbnails on the stations (thumbnails at 0.6 of their size).
void levels(const std::string& res, const std::string& dir, std::string& error) {
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    Picture bg(res + "/ui/common/GK_beijing.png"), line(res + "/ui/ipad/GK_line.png"),
        back(res + "/data/qiaolumen/common/confirmBackBtn@2x~ipad.png");
    draw(cr, bg, 0, 0, kW, kH);
    draw(cr, line, 0, 0);
    std::ifstream file(res + "/ui/ipad/line_point.json");
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    const std::vector<std::string> thumbs = listDir(res + "/data/qiaolumen/letter_thumb");
    size_t pos = 0, k = 0;
    // A plain text scan, not a JSON parser: it needs exactly one space after the colon, quoted
    // numbers and a "y" after each "x". The key is 6 characters long, so atoi starts on the digits
    // and stops at the closing quote. A missing file gives an empty text and no stations.
    while ((pos = json.find("\"x\": \"", pos)) != std::string::npos) {
        const int x = std::atoi(json.c_str() + pos + 6);
        pos = json.find("\"y\": \"", pos);
        const int y = std::atoi(json.c_str() + pos + 6);
        // Stations in file order take the thumbnails in name order. Stations beyond the last
        // thumbnail get a red dot; surplus thumbnails are not shown.
        if (k < thumbs.size()) {
            Picture t(res + "/data/qiaolumen/letter_thumb/" + thumbs[k]);
            const double w = t.w * 0.6, h = t.h * 0.6;
            draw(cr, t, x - w / 2, y - h / 2, w, h);
        } else {
            circle(cr, x, y, 48);
            setColour(cr, withAlpha(pal::red, 0.5));
            cairo_fill(cr);
        }
        ++k;
    }
    const int b = static_cast<int>(128 * 1.3);
    draw(cr, back, 40, (b - back.h) / 2);
    savePng(c, dir + "/levels.png", {false}, error);
}

}  // namespace

bool makePreviews(const std::string& resources, const std::string& dir, std::string& error) {
    // "/x" is a dummy file name that makes dir itself the parent to be created.
    if (!makeParentDirs(dir + "/x", error)) return false;
    // Success is judged by an empty string at the end, so text left by the caller must go first. A
    // failed save does not keep the later screens from being made.
    error.clear();
    menu(resources, dir, error);
    lesson(resources, dir, error);
    records(resources, dir, error);
    levels(resources, dir, error);
    return error.empty();
}

}  // namespace assetgen
