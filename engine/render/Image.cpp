/*
 * Fills an Image from a file, encoded bytes or raw pixels, shrinks pictures by averaging blocks,
 * and writes PNG files. The format work goes to ImageCodec::get(), while this code adds the size
 * limits, the log lines and the safe replacement of files. Loading clears the old picture first,
 * so a failed load doesn't leave the previous one in place. The default ImageCodec::decodeFitting
 * calls back into shrinkToFit here, which takes its target size from fittedSize.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ImageCodec.h"

namespace engine {

Image* Image::create() {
    auto* image = new Image();
    image->autorelease();
    return image;
}

bool Image::initWithImageFile(const std::string& path) {
    m_data = ImageData();
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        log("Image: file not found: %s", path.c_str());
        return false;
    }
    const std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(full);
    if (bytes.empty()) {
        log("Image: cannot read %s", full.c_str());
        return false;
    }
    if (!decode(bytes.data(), bytes.size(), m_data)) {
        log("Image: cannot decode %s", full.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    m_data = ImageData();
    return decode(data, size, m_data);
}

bool Image::initWithRawData(const unsigned char* rgba, int width, int height) {
    m_data = ImageData();
    // The sides are checked before they are multiplied, which keeps the product at 2^28 or less.
    // Both limits count: 16384 x 1024 is exactly kMaxPixels and passes, 16384 x 1025 is refused
    // though neither side is too long.
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        long(width) * height > kMaxPixels)
        return false;
    m_data.width = width;
    m_data.height = height;
    m_data.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    return true;
}

bool Image::initWithImageData(ImageData data) {
    // The buffer must match the stated size exactly, because getPixel indexes it from width and
    // height alone.
    if (data.empty() || data.rgba.size() != static_cast<size_t>(data.width) * data.height * 4) {
        m_data = ImageData();
        return false;
    }
    m_data = std::move(data);
    return true;
}

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_data.width || y >= m_data.height) return Color4B(0, 0, 0, 0);
    const uint8_t* p = &m_data.rgba[(static_cast<size_t>(y) * m_data.width + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

bool Image::saveToFile(const std::string& path, bool isToRGB) const {
    if (m_data.empty()) {
        log("Image: nothing to save to %s", path.c_str());
        return false;
    }
    return savePng(m_data, path, isToRGB);
}

bool Image::decode(const unsigned char* data, size_t size, ImageData& out) {
    out = ImageData();
    if (!data || size == 0) return false;
    return ImageCodec::get().decode(data, size, kMaxSide, kMaxPixels, out);
}

bool Image::decodeFitting(const unsigned char* data, size_t size, int fitWidth, int fitHeight,
                          ImageData& out) {
    out = ImageData();
    if (!data || size == 0) return false;
    if (fitWidth <= 0 && fitHeight <= 0) return decode(data, size, out);
    return ImageCodec::get().decodeFitting(data, size, kMaxSide, kMaxPixels, fitWidth, fitHeight, out);
}

void fittedSize(int width, int height, int fitWidth, int fitHeight, int& outWidth, int& outHeight) {
    // Starting from 1 means a picture is never enlarged, and the tighter bound wins: 400 x 200
    // into 100 x 100 gives ratios 0.25 and 0.5, so it becomes 100 x 50.
    double scale = 1.0;
    if (fitWidth > 0 && width > fitWidth) scale = std::min(scale, double(fitWidth) / width);
    if (fitHeight > 0 && height > fitHeight) scale = std::min(scale, double(fitHeight) / height);
    if (scale >= 1.0) {
        outWidth = width;
        outHeight = height;
        return;
    }
    // Rounds to the nearest pixel, but a very thin picture keeps one: 1000 x 1 fitted to a width
    // of 10 would round to a height of 0 and gets 1. The bounds are applied again afterwards so
    // that rounding can't pass them.
    outWidth = std::max(1, int(width * scale + 0.5));
    outHeight = std::max(1, int(height * scale + 0.5));
    if (fitWidth > 0) outWidth = std::min(outWidth, fitWidth);
    if (fitHeight > 0) outHeight = std::min(outHeight, fitHeight);
}

void shrinkToFit(const uint8_t* rgba, int width, int height, size_t pitch, int fitWidth, int fitHeight,
                 ImageData& out) {
    out = ImageData();
    if (!rgba || width <= 0 || height <= 0) return;
    int w = 0, h = 0;
    fittedSize(width, height, fitWidth, fitHeight, w, h);
    out.width = w;
    out.height = h;
    out.rgba.resize(size_t(w) * h * 4);
    // Nothing to shrink, but the rows are still copied one at a time, since the source pitch may
    // be larger than the packed w * 4 bytes of the result.
    if (w == width && h == height) {
        for (int y = 0; y < h; ++y)
            std::memcpy(&out.rgba[size_t(y) * w * 4], rgba + size_t(y) * pitch, size_t(w) * 4);
        return;
    }
    // Column blocks: destination column x stands for source columns [x0[x], x0[x + 1]).
    std::vector<int> x0(size_t(w) + 1);
    // The extra entry closes the last block at the source width. Shrinking 5 columns to 2 gives
    // edges 0, 2, 5, so the blocks are 2 and 3 columns wide and no source column is skipped or
    // counted twice. The product is taken in 64 bits.
    for (int x = 0; x <= w; ++x) x0[size_t(x)] = int(int64_t(x) * width / w);
    // Sums of one destination row: alpha-weighted colour and alpha, per destination column.
    std::vector<uint64_t> sums(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        const int sy0 = int(int64_t(y) * height / h),
                  sy1 = std::max(sy0 + 1, int(int64_t(y + 1) * height / h));
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = sy0; sy < sy1; ++sy) {
            const uint8_t* row = rgba + size_t(sy) * pitch;
            for (int x = 0; x < w; ++x) {
                uint64_t* s = &sums[size_t(x) * 4];
                const int end = std::max(x0[size_t(x)] + 1, x0[size_t(x) + 1]);
                for (int sx = x0[size_t(x)]; sx < end; ++sx) {
                    const uint8_t* p = row + size_t(sx) * 4;
                    const uint32_t a = p[3];
                    s[0] += uint32_t(p[0]) * a;
                    s[1] += uint32_t(p[1]) * a;
                    s[2] += uint32_t(p[2]) * a;
                    s[3] += a;
                }
            }
        }
        for (int x = 0; x < w; ++x) {
            const uint64_t* s = &sums[size_t(x) * 4];
            // Alpha is averaged over every source pixel of the block, colour only over the alpha
            // sum. One opaque pixel of red 255 beside a transparent one gives red 255 and alpha
            // (255 + 1) / 2 = 128. Adding half the divisor rounds to nearest.
            const uint64_t count = uint64_t(sy1 - sy0) *
                                   uint64_t(std::max(x0[size_t(x)] + 1, x0[size_t(x) + 1]) - x0[size_t(x)]);
            uint8_t* d = &out.rgba[(size_t(y) * w + x) * 4];
            // A wholly transparent block has no weight to divide by, so it becomes transparent
            // black.
            if (s[3] == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            d[0] = uint8_t((s[0] + s[3] / 2) / s[3]);
            d[1] = uint8_t((s[1] + s[3] / 2) / s[3]);
            d[2] = uint8_t((s[2] + s[3] / 2) / s[3]);
            d[3] = uint8_t((s[3] + count / 2) / count);
        }
    }
}

bool Image::savePng(const ImageData& image, const std::string& path, bool isToRGB) {
    if (image.empty() || path.empty()) return false;
    // The picture is encoded under a temporary name in the same directory and then renamed, so a
    // failed encoding leaves an existing file at `path` untouched. Either failure removes the
    // temporary file.
    const std::string temp = path + ".part";
    if (!ImageCodec::get().encodePng(image, temp, isToRGB)) {
        log("Image: cannot write %s", path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        log("Image: cannot write %s", path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
