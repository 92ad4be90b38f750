// The level grid's pages: a winding road with 25 stations, the station files that list the stations'
// centres, and the station marker pictures whose size sets the thumbnails' touch area.
//
// Station files: {"points":[{"x":"330","y":"330"}, ...]}, 25 entries in level order, x from the page's
// left edge and y from the page's top edge, in the page picture's pixels (the app scales the page and
// its stations to fit the window). The large page is drawn for 2048x1536; the small one ("iphone",
// windows up to 768 high) is the same design at half size, 1024x768, with every coordinate halved.
// Two more shapes, large size only: an upright page (1152x2048) whose road winds down the screen for
// portrait windows, and a wide, low page (2048x946) for phones on their side, whose 25 stations in
// three rows stay large enough for a finger there.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "Assets.h"

namespace assetgen {

namespace {

struct Pt {
    double x, y;
};

constexpr int kStations = 25;
constexpr double kPadRadius = 84;

// A page's shape: its size, its rows and columns of stations (the first row's and column's centres
// and the steps between them), how far a U-turn bulges beyond the outer stations (0: a half circle),
// and where the road comes in and goes out.
struct Shape {
    int width, height, rows, cols;
    double x0, colStep, y0, rowStep;
    double turnBulge;
    double leadIn, leadOut;
    int firstCol = 0;  // the first row starts here: the corner before it is left to the back button
};
// The landscape page every earlier window used: its numbers give the shipped files unchanged.
constexpr Shape kLandscape{2048, 1536, 5, 5, 330, 350, 330, 245, 0, 120, 1915};
// Upright: five rows of five down a 1152x2048 page, the turns flattened to fit its width.
constexpr Shape kPortrait{1152, 2048, 5, 5, 186, 198, 240, 392, 76, 60, 1040};
// Wide and low: three rows of nine (the last row holds seven).
constexpr Shape kWide{2048, 946, 3, 9, 236, 198, 190, 283, 120, 60, 1700, 1};

// Station centres on a page, in level order: rows run left to right, then right to left, from the
// top; each station is nudged a little so the road winds. Coordinates are even, so the half-size
// page has whole-pixel stations too.
std::vector<std::vector<Pt>> stationRows(const Shape& shape) {
    std::vector<std::vector<Pt>> rows;
    int count = 0;
    for (int r = 0; r < shape.rows && count < kStations; ++r) {
        rows.emplace_back();
        for (int i = r == 0 ? shape.firstCol : 0; i < shape.cols && count < kStations; ++i, ++count) {
            const int col = (r % 2 == 0) ? i : shape.cols - 1 - i;
            const double dy = 26 * std::sin(col * 1.7 + r * 0.9);
            const double dx = 16 * std::cos(col * 2.3 + r * 1.1);
            const double x = 2 * std::round((shape.x0 + shape.colStep * col + dx) / 2);
            const double y = 2 * std::round((shape.y0 + shape.rowStep * r + dy) / 2);
            rows.back().push_back({x, y});
        }
    }
    return rows;
}

std::vector<Pt> stations(const Shape& shape) {
    std::vector<Pt> out;
    for (const std::vector<Pt>& row : stationRows(shape)) out.insert(out.end(), row.begin(), row.end());
    return out;
}

// The road's guide points: a lead-in, the stations, a wide turn at each row end, and a lead-out.
std::vector<Pt> roadPoints(const Shape& shape, const std::vector<Pt>& st) {
    std::vector<Pt> pts;
    pts.push_back({shape.leadIn, st[0].y + 10});
    const std::vector<std::vector<Pt>> rows = stationRows(shape);
    for (size_t r = 0; r < rows.size(); ++r) {
        pts.insert(pts.end(), rows[r].begin(), rows[r].end());
        if (r + 1 < rows.size()) {
            const Pt a = rows[r].back(), b = rows[r + 1].front();
            // Three points on a half circle make a round U-turn instead of a pinched one.
            const bool right = (r % 2 == 0);
            const double side = right ? 1 : -1;
            const double cx = right ? std::max(a.x, b.x) + 30 : std::min(a.x, b.x) - 30;
            const double cy = (a.y + b.y) / 2, radius = (b.y - a.y) / 2;
            const double bulge = shape.turnBulge > 0 ? shape.turnBulge : radius;
            for (double deg : {-55.0, 0.0, 55.0}) {
                const double t = deg * M_PI / 180;
                pts.push_back({cx + side * bulge * std::cos(t), cy + radius * std::sin(t)});
            }
        }
    }
    pts.push_back({shape.leadOut, st.back().y + 6});
    return pts;
}

// A Catmull-Rom spline through the points, as cubic Bézier segments.
void splinePath(cairo_t* cr, const std::vector<Pt>& p) {
    cairo_new_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const Pt p0 = p[i == 0 ? 0 : i - 1], p1 = p[i], p2 = p[i + 1], p3 = p[std::min(i + 2, p.size() - 1)];
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                       p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
}

void drawFlower(cairo_t* cr, double x, double y, double r, const Rgba& petal) {
    setColour(cr, petal);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5 - M_PI / 2;
        circle(cr, x + r * 0.9 * std::cos(a), y + r * 0.9 * std::sin(a), r * 0.6);
    }
    cairo_fill(cr);
    setColour(cr, hex(0xFFD43B));
    circle(cr, x, y, r * 0.48);
    cairo_fill(cr);
}

void drawTuft(cairo_t* cr, double x, double y, double s) {
    cairo_move_to(cr, x - s, y);
    cairo_line_to(cr, x - s * 0.5, y - s * 1.5);
    cairo_line_to(cr, x - s * 0.1, y - s * 0.4);
    cairo_line_to(cr, x + s * 0.3, y - s * 1.8);
    cairo_line_to(cr, x + s * 0.6, y - s * 0.4);
    cairo_line_to(cr, x + s * 1.1, y - s * 1.3);
    cairo_line_to(cr, x + s * 1.2, y);
    cairo_close_path(cr);
    setColour(cr, hex(0x6CC352));
    cairo_fill(cr);
}

void drawBush(cairo_t* cr, double x, double y, double s) {
    circle(cr, x - s * 0.6, y, s * 0.6);
    circle(cr, x + s * 0.6, y, s * 0.6);
    circle(cr, x, y - s * 0.35, s * 0.75);
    fillVertical(cr, y - s * 1.1, y + s * 0.6, hex(0x8EDC72), hex(0x56B548));
    setColour(cr, hex(0xFF6F8A));
    circle(cr, x - s * 0.3, y - s * 0.5, s * 0.14);
    circle(cr, x + s * 0.5, y - s * 0.1, s * 0.14);
    cairo_fill(cr);
}

// Draws the page at scale k (1 for the large page, 0.5 for the small one).
void drawPage(Canvas& c, double k, const Shape& shape = kLandscape) {
    cairo_t* cr = c.cr();
    const std::vector<Pt> st = stations(shape);
    const std::vector<Pt> road = roadPoints(shape, st);
    auto scaled = [k](cairo_t* m) { cairo_scale(m, k, k); };

    // Road: shadow, edge, surface, dashed middle line.
    softShadowOf(
        c,
        [&](cairo_t* m) {
            scaled(m);
            splinePath(m, road);
            cairo_set_line_width(m, 96);
            cairo_set_line_cap(m, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(m, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(m);
        },
        14 * k, 0, 8 * k, withAlpha(hex(0x2C5A82), 0.25));
    cairo_save(cr);
    scaled(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    splinePath(cr, road);
    strokeWith(cr, 96, hex(0xE8BF7E));
    splinePath(cr, road);
    strokeWith(cr, 80, hex(0xFFF1CC));
    const double dash[] = {26, 30};
    cairo_set_dash(cr, dash, 2, 0);
    splinePath(cr, road);
    strokeWith(cr, 9, hex(0xF6CF8C));
    cairo_set_dash(cr, nullptr, 0, 0);

    // Decorations in the spaces between rows and stations.
    Random rnd(25);
    const Rgba petals[] = {hex(0xFF8FB8), pal::white, hex(0xFFB74D), hex(0xC59BFF), hex(0x7CC7FF)};
    for (int r = 0; r + 1 < shape.rows; ++r) {
        const double y = (shape.y0 + shape.rowStep * r) + std::floor(shape.rowStep / 2);
        for (int i = 0; i + 1 < shape.cols; ++i) {
            const double x = shape.x0 + shape.colStep / 2 + shape.colStep * i + rnd.range(-30, 30);
            const double yy = y + rnd.range(-6, 6);
            switch ((r * 3 + i) % 4) {
                case 0:
                    drawFlower(cr, x - 16, yy + 6, 13, petals[rnd.below(5)]);
                    drawFlower(cr, x + 18, yy - 4, 11, petals[rnd.below(5)]);
                    break;
                case 1:
                    drawBush(cr, x, yy + 14, 26);
                    break;
                case 2:
                    drawTuft(cr, x - 14, yy + 18, 14);
                    drawTuft(cr, x + 16, yy + 16, 11);
                    break;
                default:
                    setColour(cr, hex(0xFFD43B));
                    starPath(cr, x, yy, 24, 0.45, 5, rnd.range(-0.3, 0.3), 0.35);
                    cairo_fill_preserve(cr);
                    strokeWith(cr, 4, pal::white);
                    break;
            }
        }
    }
    cairo_restore(cr);

    // Station pads; each thumbnail sits on the middle of one.
    const Rgba pads[] = {hex(0xFFD45E), hex(0xFF9FC0), hex(0x7CC7FF), hex(0x8EDB6E), hex(0xC2A5FF)};
    for (size_t i = 0; i < st.size(); ++i) {
        const Pt p = st[i];
        softShadow(
            c,
            [&](cairo_t* m) {
                scaled(m);
                circle(m, p.x, p.y, kPadRadius);
            },
            8 * k, 0, 6 * k, withAlpha(hex(0x2C5A82), 0.3));
        cairo_save(cr);
        scaled(cr);
        circle(cr, p.x, p.y, kPadRadius);
        setColour(cr, pal::white);
        cairo_fill(cr);
        circle(cr, p.x, p.y, kPadRadius - 9);
        fillVertical(cr, p.y - kPadRadius, p.y + kPadRadius, shade(pads[i % 5], 0.25),
                     shade(pads[i % 5], -0.05));
        circle(cr, p.x, p.y, kPadRadius - 24);
        setColour(cr, withAlpha(pal::white, 0.55));
        cairo_fill(cr);
        cairo_restore(cr);
    }

    // Start: a green play sign; finish: a flag.
    cairo_save(cr);
    scaled(cr);
    const Pt s0 = road.front(), s1 = road.back();
    circle(cr, s0.x, s0.y, 40);
    setColour(cr, pal::white);
    cairo_fill(cr);
    circle(cr, s0.x, s0.y, 33);
    fillVertical(cr, s0.y - 33, s0.y + 33, hex(0x74DB6E), hex(0x2F9E3C));
    cairo_move_to(cr, s0.x - 10, s0.y - 16);
    cairo_line_to(cr, s0.x + 18, s0.y);
    cairo_line_to(cr, s0.x - 10, s0.y + 16);
    cairo_close_path(cr);
    setColour(cr, pal::white);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, s1.x, s1.y + 20);
    cairo_line_to(cr, s1.x, s1.y - 110);
    strokeWith(cr, 9, hex(0x8A6240));
    cairo_move_to(cr, s1.x + 4, s1.y - 110);
    cairo_curve_to(cr, s1.x + 40, s1.y - 124, s1.x + 60, s1.y - 88, s1.x + 96, s1.y - 96);
    cairo_line_to(cr, s1.x + 86, s1.y - 58);
    cairo_curve_to(cr, s1.x + 56, s1.y - 48, s1.x + 36, s1.y - 80, s1.x + 4, s1.y - 66);
    cairo_close_path(cr);
    setColour(cr, hex(0xFF5C6C));
    cairo_fill(cr);
    setColour(cr, pal::white);
    starPath(cr, s1.x + 46, s1.y - 84, 12, 0.45, 5, 0, 0.3);
    cairo_fill(cr);
    circle(cr, s1.x, s1.y - 114, 9);
    setColour(cr, hex(0xFFD43B));
    cairo_fill(cr);
    cairo_restore(cr);
}

std::string stationJson(double k, const Shape& shape = kLandscape) {
    std::ostringstream json;
    json << "{\n  \"points\": [\n";
    const std::vector<Pt> st = stations(shape);
    for (size_t i = 0; i < st.size(); ++i) {
        json << "    {\"x\": \"" << static_cast<long>(std::lround(st[i].x * k)) << "\", \"y\": \""
             << static_cast<long>(std::lround(st[i].y * k)) << "\"}" << (i + 1 < st.size() ? "," : "")
             << "\n";
    }
    json << "  ]\n}\n";
    return json.str();
}

void drawStageMarker(Canvas& c, bool playing) {
    cairo_t* cr = c.cr();
    const double cx = 80, cy = 80;
    if (playing) {
        // A glowing ring around the current level; the middle stays clear for the thumbnail.
        glow(
            c, [=](cairo_t* m) { circle(m, cx, cy, 66); }, 10, withAlpha(hex(0xFFB020), 0.9));
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        circle(cr, cx, cy, 60);
        cairo_fill(cr);
        cairo_restore(cr);
        circle(cr, cx, cy, 68);
        strokeWith(cr, 10, pal::white);
        circle(cr, cx, cy, 60);
        strokeWith(cr, 8, pal::orange);
    } else {
        circle(cr, cx, cy, 70);
        setColour(cr, pal::white);
        cairo_fill(cr);
        circle(cr, cx, cy, 62);
        fillVertical(cr, cy - 62, cy + 62, hex(0xFFE58A), hex(0xFFC23D));
        circle(cr, cx, cy, 50);
        setColour(cr, withAlpha(pal::white, 0.6));
        cairo_fill(cr);
        setColour(cr, hex(0xFFB020));
        starPath(cr, 132, 30, 24, 0.45, 5, 0.2, 0.35);
        cairo_fill_preserve(cr);
        strokeWith(cr, 4, pal::white);
    }
}

}  // namespace

void makeLevels(Output& out) {
    {
        Canvas c(2048, 1536);
        drawPage(c, 1.0);
        out.png(c, "ui/ipad/GK_line.png");
        out.text("ui/ipad/line_point.json", stationJson(1.0));
    }
    {
        Canvas c(1024, 768);
        drawPage(c, 0.5);
        out.png(c, "ui/iphone/GK_line.png");
        out.text("ui/iphone/line_point.json", stationJson(0.5));
    }
    {
        Canvas c(kPortrait.width, kPortrait.height);
        drawPage(c, 1.0, kPortrait);
        out.png(c, "ui/ipad/GK_line_portrait.png");
        out.text("ui/ipad/line_point_portrait.json", stationJson(1.0, kPortrait));
    }
    {
        Canvas c(kWide.width, kWide.height);
        drawPage(c, 1.0, kWide);
        out.png(c, "ui/ipad/GK_line_wide.png");
        out.text("ui/ipad/line_point_wide.json", stationJson(1.0, kWide));
    }
    for (const char* dir : {"ui/ipad/", "ui/iphone/"}) {
        for (int playing = 0; playing < 2; ++playing) {
            Canvas c(160, 160);
            drawStageMarker(c, playing);
            out.png(c, std::string(dir) + (playing ? "GK_stage_playing.png" : "GK_stage_finish.png"));
        }
    }
}

}  // namespace assetgen
