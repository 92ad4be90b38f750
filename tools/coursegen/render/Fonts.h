#pragma once
// The fonts the pictures use: AR PL UKai (Chinese text, face 0 of ukai.ttc) and the reading font
// (pinyin and jyutping, whose digit 1 and letter l must differ) through cairo's FreeType back end,
// and Noto Color Emoji read as colour bitmaps (FT_LOAD_COLOR). One instance per thread.
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

class Fonts {
public:
    Fonts(const std::string& textFont, const std::string& readingFont, const std::string& emojiFont);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    bool ok() const { return m_text && m_reading && m_emoji; }
    cairo_font_face_t* text() const { return m_textFace; }
    cairo_font_face_t* reading() const { return m_readingFace; }
    // The emoji's colour bitmap as a premultiplied ARGB32 surface (caller destroys), or null when absent.
    cairo_surface_t* emoji(unsigned codepoint) const;

private:
    FT_Library m_library = nullptr;
    FT_Face m_text = nullptr;
    FT_Face m_reading = nullptr;
    FT_Face m_emoji = nullptr;
    cairo_font_face_t* m_textFace = nullptr;
    cairo_font_face_t* m_readingFace = nullptr;
};
