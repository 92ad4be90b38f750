#pragma once
// Draws the course pictures of one character (sizes in artwork pixels of a 1536-high window):
// the model (1272x1536, the sheet at its rows 168..1368), the stroke-order chart (1200x1200),
// the thumbnail (160x160) and the illustration card (680x680). Each returns a new ARGB32 surface that
// the caller destroys.
#include <cairo.h>

#include <string>
#include <vector>

#include "Course.h"
#include "Fonts.h"

cairo_surface_t* drawModel(const Character& c);
cairo_surface_t* drawChart(const Character& c, const Fonts& fonts);
cairo_surface_t* drawThumb(const Character& c);
cairo_surface_t* drawIllustration(const Character& c, const Fonts& fonts);

// Review sheet: for each character the shipped pictures read back from resources: the model with the
// stroke data drawn in picture space, then the lesson's screen on a 2048x1536 window (sheet, model,
// markers, hit boxes and demonstration points placed by the lesson's own formulas), the chart, the
// thumbnail and the illustration.
cairo_surface_t* drawContactSheet(const std::vector<const Character*>& chars, const std::string& resources);
