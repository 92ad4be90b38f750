/*
 * Refuses each request after counting it, PNG files and in-memory PNGs on one shared counter, and
 * empties the output it was given.
 */
#include "engine/render/null/NullImageCodec.h"

namespace engine {

bool NullImageCodec::decode(const unsigned char* /*data*/, size_t /*size*/, int /*maxSide*/,
                            long /*maxPixels*/, ImageData& out) {
    ++m_decodes;
    // A reused ImageData must not keep its former picture past the failure.
    out = ImageData();
    return false;
}

bool NullImageCodec::encodePng(const ImageData& /*image*/, const std::string& /*path*/, bool /*dropAlpha*/) {
    ++m_encodes;
    return false;
}

bool NullImageCodec::encodePngData(const ImageData& /*image*/, bool /*dropAlpha*/,
                                   std::vector<unsigned char>& out) {
    ++m_encodes;
    out.clear();
    return false;
}

}  // namespace engine
