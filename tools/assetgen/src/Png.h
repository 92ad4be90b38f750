#pragma once
// PNG output without time stamps or text chunks: the same picture always gives the same bytes.
// Pictures are stored as 8-bit palette images (libimagequant, with dithering) unless asked otherwise,
// which keeps the large backgrounds small.

#include <string>

#include "Canvas.h"

namespace assetgen {

struct PngOptions {
    bool palette = true;  // false: full RGBA (or RGB when the picture is opaque)
    int maxColours = 256;
    double dither = 1.0;  // 0 none .. 1 full Floyd-Steinberg
};

// Writes the canvas to path, creating parent folders. Returns false and sets error on failure.
bool savePng(const Canvas& canvas, const std::string& path, const PngOptions& options, std::string& error);

// Creates every missing folder of path's parent.
bool makeParentDirs(const std::string& path, std::string& error);

}  // namespace assetgen
