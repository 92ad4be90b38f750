// A labelled overview of every picture written in this run, on a checkerboard so transparency shows.
// Only a few of the spinner frames are shown.

#include <algorithm>
#include <cmath>

#include "Assets.h"
#include "Fonts.h"

namespace assetgen {

// Loads the pictures back from disk under out.root(), so it has to run after they have been
// written. An empty list still gives a sheet of one blank row.
bool makeContactSheet(const Output& out, const std::string& path, std::string& error) {
    std::vector<std::string> shown;
    for (const std::string& rel : out.pictures()) {
        const auto pos = rel.find("loading_animate");
        if (pos != std::string::npos) {
            // 15 is the length of "loading_animate", so atoi starts at the frame number and stops
            // at ".png". Keeping multiples of 17 leaves frames 0, 17, 34 and 51 out of 68.
            const int n = std::atoi(rel.c_str() + pos + 15);
            if (n % 17 != 0) continue;
        }
        shown.push_back(rel);
    }
    const int cols = 8, cellW = 250, cellH = 250, thumb = 220;
    // Rounds up so a part-filled row gets its space: 9 pictures give (9 + 7) / 8 = 2 rows.
    const int rows = static_cast<int>((shown.size() + cols - 1) / cols);
    Canvas sheet(cols * cellW, std::max(1, rows) * cellH);
    cairo_t* cr = sheet.cr();
    cairo_rectangle(cr, 0, 0, sheet.width(), sheet.height());
    setColour(cr, hex(0x606878));
    cairo_fill(cr);
    for (size_t i = 0; i < shown.size(); ++i) {
        const int x0 = static_cast<int>(i % cols) * cellW + (cellW - thumb) / 2;
        const int y0 = static_cast<int>(i / cols) * cellH + 6;
        for (int cy = 0; cy < thumb; cy += 10) {
            for (int cx = 0; cx < thumb; cx += 10) {
                cairo_rectangle(cr, x0 + cx, y0 + cy, 10, 10);
                setColour(cr, ((cx + cy) / 10) % 2 ? hex(0xDDDDDD) : hex(0xFFFFFF));
                cairo_fill(cr);
            }
        }
        cairo_surface_t* img = cairo_image_surface_create_from_png((out.root() + "/" + shown[i]).c_str());
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
            const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
            // The smaller ratio keeps the proportions, and the limit of 1 stops small pictures
            // from being enlarged. A 2048x1536 picture is scaled by 220 / 2048 to 220x165, then
            // centred in the square.
            const double s =
                std::min(1.0, std::min(static_cast<double>(thumb) / w, static_cast<double>(thumb) / h));
            cairo_save(cr);
            cairo_translate(cr, x0 + (thumb - w * s) / 2, y0 + (thumb - h * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, img, 0, 0);
            // The filter belongs to the source pattern, so it must be set after the surface
            // becomes the source.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
            std::string name = shown[i].substr(shown[i].find_last_of('/') + 1);
            if (name.size() > 34) name = name.substr(0, 34);
            drawLabel(cr, Font::Latin, 11, pal::white, name, x0 - 10, y0 + thumb + 14);
            // Shows the size of the file itself, not of the thumbnail.
            drawLabel(cr, Font::Latin, 10, hex(0xFFE08A), std::to_string(w) + "x" + std::to_string(h),
                      x0 - 10, y0 + thumb + 27);
        }
        // Also reached when loading failed; that cell then keeps its bare checkerboard without a
        // label.
        cairo_surface_destroy(img);
    }
    return savePng(sheet, path, {false}, error);
}

}  // namespace assetgen
