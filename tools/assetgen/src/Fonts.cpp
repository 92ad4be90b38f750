/*
 * Opens three font files once and keeps them in a shared table, from which the drawing functions
 * pick a face by its Font value. openFonts must succeed before any text is measured or drawn, and
 * closeFonts comes after the last use. Centred text is built as a path, which drawText paints in
 * layers of shadow, outline and fill, while drawLabel shows plain text directly.
 */
#include "Fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace assetgen {

namespace {
struct FontSlot {
    const char* path;
    int index;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
};

FT_Library g_library = nullptr;
// Indexed by the numeric value of Font, so the order here must follow that enum.
FontSlot g_slots[] = {
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
    {"/usr/share/fonts/truetype/arphic/ukai.ttc", 0},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0},
};
const cairo_user_data_key_t kFaceKey{};

FontSlot& slot(Font font) {
    return g_slots[static_cast<int>(font)];
}

void useFont(cairo_t* cr, Font font, double size) {
    cairo_set_font_face(cr, slot(font).cairoFace);
    cairo_set_font_size(cr, size);
    // No hinting: outlines are placed exactly, the same on every machine.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}
}  // namespace

// Stops at the first font that fails and leaves the earlier ones open; closeFonts can release
// them, as it skips null entries.
bool openFonts(std::string& error) {
    if (FT_Init_FreeType(&g_library) != 0) {
        error = "FreeType did not start";
        return false;
    }
    for (FontSlot& s : g_slots) {
        if (FT_New_Face(g_library, s.path, s.index, &s.face) != 0) {
            error = std::string("cannot open font ") + s.path + " (see tools/assetgen/run for the packages)";
            return false;
        }
        s.cairoFace = cairo_ft_font_face_create_for_ft_face(s.face, FT_LOAD_NO_HINTING);
        cairo_font_face_set_user_data(s.cairoFace, &kFaceKey, s.face, nullptr);
    }
    return true;
}

// Releases in reverse order of creation: the cairo face refers to the FreeType face, which in turn
// belongs to the library. Clearing the pointers makes a second call do nothing.
void closeFonts() {
    for (FontSlot& s : g_slots) {
        if (s.cairoFace) cairo_font_face_destroy(s.cairoFace);
        if (s.face) FT_Done_Face(s.face);
        s.cairoFace = nullptr;
        s.face = nullptr;
    }
    if (g_library) FT_Done_FreeType(g_library);
    g_library = nullptr;
}

const char* fontFile(Font font) {
    return slot(font).path;
}

void textPathCentred(cairo_t* cr, Font font, double size, const std::string& utf8, double cx, double cy,
                     double* outW, double* outH) {
    useFont(cr, font, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    // Centres the visible ink, not the baseline or the advance. With x_bearing 2 and width 40
    // around cx = 0 the pen starts at -22, and the ink covers -20 to 20.
    cairo_move_to(cr, cx - ext.x_bearing - ext.width / 2, cy - ext.y_bearing - ext.height / 2);
    cairo_text_path(cr, utf8.c_str());
    if (outW) *outW = ext.width;
    if (outH) *outH = ext.height;
}

void drawText(Canvas& canvas, const TextStyle& st, const std::string& utf8, double cx, double cy,
              double angle) {
    cairo_t* cr = canvas.cr();
    // Moving the origin to the centre first makes the text turn about its own middle. The path
    // outlives the restore, so line widths are not affected by the rotation.
    auto path = [&](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, cx, cy);
        cairo_rotate(c, angle);
        textPathCentred(c, st.font, st.size, utf8, 0, 0);
        cairo_restore(c);
    };
    if (st.shadow.a > 0) {
        // The shadow covers the outline too.
        auto thick = [&](cairo_t* c) {
            path(c);
            if (st.outlineWidth > 0) {
                cairo_set_line_width(c, st.outlineWidth * 2);
                cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
                // Keeps the path, because softShadow fills it afterwards.
                cairo_stroke_preserve(c);
            }
        };
        softShadow(canvas, thick, st.shadowBlur, st.shadowDx, st.shadowDy, st.shadow);
    }
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (st.outlineWidth > 0 && st.outline.a > 0) {
        path(cr);
        // A stroke lies half inside the letter, where the fill covers it, hence the doubling. With
        // outlineWidth 4 and embolden 2 the stroke is 10 wide and reaches 5 outwards; the
        // emboldened fill takes 1 of that, leaving 4 visible.
        strokeWith(cr, st.outlineWidth * 2 + st.embolden, st.outline);
    }
    path(cr);
    setColour(cr, st.fill);
    if (st.embolden > 0) {
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, st.embolden);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Here (x, y) is the left end of the baseline, not the centre. Saving and restoring keeps the font
// and colour from reaching the caller's later drawing.
void drawLabel(cairo_t* cr, Font font, double size, const Rgba& colour, const std::string& utf8, double x,
               double y) {
    cairo_save(cr);
    useFont(cr, font, size);
    setColour(cr, colour);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8.c_str());
    cairo_restore(cr);
}

}  // namespace assetgen
