#pragma once
// Small pictures made by the tests themselves, written as PNG files into a folder.

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Image.h"

namespace lianzi::test {

// width x height filled by colorAt(x, y) (origin top-left); written to dir/name; returns the path.
template <typename F>
std::string writePicture(const std::string& dir, const std::string& name, int width, int height, F colorAt) {
    std::vector<unsigned char> px(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const engine::Color4B c = colorAt(x, y);
            unsigned char* p = &px[(size_t(y) * width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    engine::Image* image = engine::Image::create();
    image->initWithRawData(px.data(), width, height);
    const std::string path = dir + "/" + name;
    image->saveToFile(path);
    return path;
}

}  // namespace lianzi::test
