#pragma once
// Picture files that lie about their size: a small real JPEG whose frame header claims other
// dimensions (the decoder fills what the data lacks), and a PNG whose header claims a size over a
// body of junk. For the tests of the decoders' limits.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace lianzi::test {

// A 12 x 10 baseline JPEG of 726 bytes from the fuzzing seeds, claiming width x height.
inline std::string jpegClaiming(int width, int height) {
    std::ifstream in(std::string(LIANZI_RESOURCES_DIR) + "/../fuzz/corpus/image/small_12x10.jpg",
                     std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t sof = bytes.find("\xff\xc0");
    if (sof == std::string::npos || sof + 9 > bytes.size()) return "";
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xff);
    return bytes;
}

// A PNG header claiming width x height, an IDAT chunk of `junk` zero bytes and IEND (CRCs not
// checked before the size is).
inline std::string pngClaiming(uint32_t width, uint32_t height, uint32_t junk) {
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += be32(13) + "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
    png += be32(junk) + "IDAT" + std::string(junk, '\0') + be32(0);
    png += be32(0) + "IEND" + be32(0xAE426082);
    return png;
}

}  // namespace lianzi::test
