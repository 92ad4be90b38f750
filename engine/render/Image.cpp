/*
 * Loads, checks and saves RGBA pictures. Files and encoded bytes go through the process's
 * ImageCodec, while raw pixels are checked and stored here. Each init call either fills the
 * picture or leaves it empty, so earlier pixels never outlive a failed load. Saving encodes to a
 * neighbouring file and then renames it.
 */
#include "engine/render/Image.h"

#include <cstdio>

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
    // Sides are checked before the product, which keeps it small. 16384 x 1024 is exactly
    // kMaxPixels and passes; 16384 x 1025 is refused.
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        long(width) * height > kMaxPixels)
        return false;
    m_data.width = width;
    m_data.height = height;
    m_data.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    return true;
}

bool Image::initWithImageData(ImageData data) {
    // The buffer must match the stated size exactly, because getPixel() indexes it from width and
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
    // Four bytes per pixel, row after row: (2, 1) in a picture 10 wide starts at byte (10 + 2) * 4
    // = 48.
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

bool Image::savePng(const ImageData& image, const std::string& path, bool isToRGB) {
    if (image.empty() || path.empty()) return false;
    // Same directory as the target, so the rename stays within one file system and swaps the name
    // in one step.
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
