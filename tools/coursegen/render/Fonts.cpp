/*
 * Opens the three faces with FreeType, wraps the text and reading ones for cairo, and copies emoji
 * glyphs into cairo surfaces. A face that cannot be opened is reported and left null, which is how
 * ok() learns of it.
 */
#include "Fonts.h"

#include <cairo-ft.h>

#include <cstdio>
#include <cstring>

Fonts::Fonts(const std::string& textFont, const std::string& readingFont, const std::string& emojiFont) {
    // FreeType calls return zero on success. Leaving here keeps every handle null, so the
    // destructor releases nothing.
    if (FT_Init_FreeType(&m_library)) return;
    if (FT_New_Face(m_library, textFont.c_str(), 0, &m_text)) {
        std::fprintf(stderr, "cannot open %s\n", textFont.c_str());
        m_text = nullptr;
    }
    if (FT_New_Face(m_library, readingFont.c_str(), 0, &m_reading)) {
        std::fprintf(stderr, "cannot open %s\n", readingFont.c_str());
        m_reading = nullptr;
    }
    if (FT_New_Face(m_library, emojiFont.c_str(), 0, &m_emoji)) {
        std::fprintf(stderr, "cannot open %s\n", emojiFont.c_str());
        m_emoji = nullptr;
    } else if (m_emoji->num_fixed_sizes > 0) {
        FT_Select_Size(m_emoji, 0);  // the colour bitmaps exist at one strike only
    }
    if (m_text) m_textFace = cairo_ft_font_face_create_for_ft_face(m_text, 0);
    if (m_reading) m_readingFace = cairo_ft_font_face_create_for_ft_face(m_reading, 0);
}

Fonts::~Fonts() {
    // The cairo faces refer to the FT_Face objects without owning them, so they go first, then the
    // faces, then the library.
    if (m_textFace) cairo_font_face_destroy(m_textFace);
    if (m_readingFace) cairo_font_face_destroy(m_readingFace);
    if (m_emoji) FT_Done_Face(m_emoji);
    if (m_reading) FT_Done_Face(m_reading);
    if (m_text) FT_Done_Face(m_text);
    if (m_library) FT_Done_FreeType(m_library);
}

cairo_surface_t* Fonts::emoji(unsigned codepoint) const {
    if (!m_emoji) return nullptr;
    const FT_UInt glyph = FT_Get_Char_Index(m_emoji, codepoint);
    if (!glyph || FT_Load_Glyph(m_emoji, glyph, FT_LOAD_COLOR)) return nullptr;
    if (m_emoji->glyph->format != FT_GLYPH_FORMAT_BITMAP) return nullptr;
    // The bitmap belongs to the face's glyph slot and is overwritten by the next FT_Load_Glyph,
    // hence the copy into a new surface.
    const FT_Bitmap& bm = m_emoji->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(bm.width), int(bm.rows));
    unsigned char* dst = cairo_image_surface_get_data(s);
    // Stride and pitch can differ, so rows are copied one by one.
    const int stride = cairo_image_surface_get_stride(s);
    // FreeType's BGRA is premultiplied, as cairo's ARGB32 is in little-endian memory.
    for (unsigned y = 0; y < bm.rows; ++y)
        std::memcpy(dst + y * stride, bm.buffer + y * bm.pitch, bm.width * 4);
    cairo_surface_mark_dirty(s);
    return s;
}
