#pragma once
// The fonts the pictures use, opened through FreeType from Debian's font packages, and text drawing
// helpers that centre text on its inked shape (not on the font's line box).

#include <cairo.h>

#include <string>

#include "Canvas.h"

namespace assetgen {

enum class Font {
    Rounded,  // WenQuanYi Micro Hei: a plain, round-ended sans for numbers and the logo
    Brush,    // AR PL UKai: a brush (Kai) face for characters on writing themes
    Latin,    // DejaVu Sans Bold: labels of the contact sheet
};

// Opens every font once; fails with a clear message when a font file is missing.
bool openFonts(std::string& error);
void closeFonts();
// The file each font is read from (for the credits).
const char* fontFile(Font font);

struct TextStyle {
    Font font = Font::Rounded;
    double size = 100;  // em size in pixels
    Rgba fill = pal::white;
    Rgba outline{0, 0, 0, 0};  // drawn under the fill, twice outlineWidth wide
    double outlineWidth = 0;
    Rgba shadow{0, 0, 0, 0};  // a blurred drop shadow
    double shadowBlur = 0, shadowDx = 0, shadowDy = 0;
    double embolden = 0;  // extra stroke in the fill colour, making thin faces bolder
};

// The text path of utf8 with its inked bounding box centred at (cx, cy); returns the box size.
void textPathCentred(cairo_t* cr, Font font, double size, const std::string& utf8, double cx, double cy,
                     double* outW = nullptr, double* outH = nullptr);
// Draws text centred on (cx, cy) with the style, rotated by angle (radians) about its centre.
void drawText(Canvas& canvas, const TextStyle& style, const std::string& utf8, double cx, double cy,
              double angle = 0);
// Plain text with its baseline-left at (x, y), for labels.
void drawLabel(cairo_t* cr, Font font, double size, const Rgba& colour, const std::string& utf8, double x,
               double y);

}  // namespace assetgen
