#pragma once
// Writes a cairo ARGB32 surface as a palette PNG (with tRNS) after a deterministic median-cut
// reduction to at most maxColours colours; no dithering, so reruns give the same bytes.
#include <cairo.h>

#include <string>

// Returns false (and prints why) when the file cannot be written.
bool writePalettePng(cairo_surface_t* surface, const std::string& path, int maxColours);

// Plain RGBA PNG, for previews that are not shipped.
bool writeRgbaPng(cairo_surface_t* surface, const std::string& path);
