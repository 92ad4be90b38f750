#pragma once
// The codec that decodes and writes nothing: every picture fails to decode and every PNG fails to
// be written, as a codec refusing them would, so callers' failure paths run without a picture
// library. It counts what it was asked.

#include <atomic>

#include "engine/render/ImageCodec.h"

namespace engine {

class NullImageCodec : public ImageCodec {
public:
    const char* name() const override { return "null"; }
    bool decode(const unsigned char* data, size_t size, int maxSide, long maxPixels, ImageData& out) override;
    bool encodePng(const ImageData& image, const std::string& path, bool dropAlpha) override;
    bool encodePngData(const ImageData& image, bool dropAlpha, std::vector<unsigned char>& out) override;

    int decodesAsked() const { return m_decodes; }
    int encodesAsked() const { return m_encodes; }

private:
    std::atomic<int> m_decodes{0};
    std::atomic<int> m_encodes{0};
};

}  // namespace engine
