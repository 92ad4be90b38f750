#pragma once
// Decoded pictures in memory: RGBA8888, straight alpha, rows top first. Decoding and PNG encoding of
// the plain ImageData value are safe on any thread; the Image object itself is a main-thread Ref.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes: R, G, B, A
    bool empty() const { return width <= 0 || height <= 0; }
};

// The size a width x height picture takes to fit fitWidth x fitHeight (0: no bound that way),
// keeping its proportions and at least one pixel each way; the size itself when it fits.
void fittedSize(int width, int height, int fitWidth, int fitHeight, int& outWidth, int& outHeight);
// Writes the RGBA8888 picture at `rgba` (rows `pitch` bytes apart) into `out`, made smaller to fit
// as fittedSize says: each pixel the average of the block it stands for, colours weighted by their
// alpha (so no dark fringe where transparent pixels meet opaque ones). Any thread.
void shrinkToFit(const uint8_t* rgba, int width, int height, size_t pitch, int fitWidth, int fitHeight,
                 ImageData& out);

class Image : public Ref {
public:
    static Image* create();  // an empty image (0 x 0)
    Image() = default;

    // Relative names are looked up on the file search path. False, a log line and an empty image
    // when the file is missing or not a picture.
    bool initWithImageFile(const std::string& path);
    // PNG or JPEG bytes (other formats are refused). Touches only this object, so a worker may decode into an
    // Image it made and hand it to the main thread (or use decode() into a plain ImageData).
    bool initWithImageData(const unsigned char* data, size_t size);
    bool initWithRawData(const unsigned char* rgba, int width, int height);  // copies
    bool initWithImageData(ImageData data);

    int getWidth() const { return m_data.width; }
    int getHeight() const { return m_data.height; }
    const unsigned char* getData() const { return m_data.rgba.data(); }
    size_t getDataLen() const { return m_data.rgba.size(); }
    const ImageData& imageData() const { return m_data; }
    bool empty() const { return m_data.empty(); }
    // Pixel at (x, y), origin top-left; transparent black outside the picture.
    Color4B getPixel(int x, int y) const;

    // Writes a PNG (RGB without the alpha channel when isToRGB). The file appears whole or not at
    // all (written beside and renamed). Blocks for as long as the encoding takes.
    bool saveToFile(const std::string& path, bool isToRGB = false) const;

    // Thread-safe helpers behind the above.
    static bool decode(const unsigned char* data, size_t size, ImageData& out);
    // Decodes a picture to fit fitWidth x fitHeight (see fittedSize); no larger in memory.
    static bool decodeFitting(const unsigned char* data, size_t size, int fitWidth, int fitHeight,
                              ImageData& out);
    static bool savePng(const ImageData& image, const std::string& path, bool isToRGB = false);

    // Largest side, and largest number of pixels (64 MB decoded, a few windows' worth), accepted
    // from outside data; bigger pictures are refused rather than allocated.
    static constexpr int kMaxSide = 16384;
    static constexpr long kMaxPixels = 4096L * 4096L;

private:
    ImageData m_data;
};

}  // namespace engine
