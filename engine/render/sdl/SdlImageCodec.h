#pragma once
// Picture decoding and PNG encoding through SDL2_image. Safe on any thread; no SDL type leaks out.

#include <string>

#include "engine/render/Image.h"

namespace engine::sdl {

// Decodes PNG and JPEG into RGBA8888. Refuses other formats, and pictures whose header states a side
// above maxSide, more than maxPixels pixels, or more pixels than `size` bytes can encode, before
// anything is allocated for them.
bool decodeImage(const unsigned char* data, size_t size, int maxSide, long maxPixels, ImageData& out);
// Writes the picture as PNG (RGB when dropAlpha).
bool encodePng(const ImageData& image, const std::string& path, bool dropAlpha);
// Frees what SDL keeps for the calling thread (the text of its last error, set by a failed decode
// and by IMG_SavePNG). SDL frees it only for threads it started itself, so a worker thread that
// decoded or encoded calls this as it ends.
void endWorkerThread();

}  // namespace engine::sdl
