#pragma once
// Picture decoding and PNG encoding through SDL2_image. Safe on any thread; no SDL type leaks out.

#include <string>

#include "engine/render/ImageCodec.h"

namespace engine {

class SdlImageCodec : public ImageCodec {
public:
    const char* name() const override { return "sdl-image"; }
    bool decode(const unsigned char* data, size_t size, int maxSide, long maxPixels, ImageData& out) override;
    // Shrinks straight from SDL's surface: no whole-size copy of the picture is made beside it.
    bool decodeFitting(const unsigned char* data, size_t size, int maxSide, long maxPixels, int fitWidth,
                       int fitHeight, ImageData& out) override;
    // An 8-bit RGBA PNG decodes straight into its RGBA surface (4 bytes a pixel); anything else
    // into a surface of its own format that is then converted (8 at the most).
    bool statedSize(const unsigned char* data, size_t size, int& width, int& height,
                    int& decodeBytesPerPixel) const override;
    bool encodePng(const ImageData& image, const std::string& path, bool dropAlpha) override;
    bool encodePngData(const ImageData& image, bool dropAlpha, std::vector<unsigned char>& out) override;
    // Frees what SDL keeps for the calling thread (the text of its last error, set by a failed
    // decode and by IMG_SavePNG). SDL frees it only for threads it started itself.
    void endWorkerThread() override;
};

}  // namespace engine
