#pragma once
// Decoding pictures and encoding PNG files. The process has one codec, installed at start-up; until
// one is installed get() hands out the default of the program's back-end set
// (installRenderBackends), or the null one, which refuses every picture, when the program installed
// none. Safe on any thread; install() only while no picture is being decoded or encoded.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace engine {

class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    // The installed codec; never null.
    static ImageCodec& get();
    // Replaces the codec; nullptr goes back to the default one.
    static void install(std::unique_ptr<ImageCodec> codec);

    virtual const char* name() const = 0;
    // Decodes PNG and JPEG into RGBA8888. Refuses other formats, and pictures whose header states a
    // side above maxSide, more than maxPixels pixels, or more pixels than `size` bytes can encode,
    // before anything is allocated for them.
    virtual bool decode(const unsigned char* data, size_t size, int maxSide, long maxPixels,
                        ImageData& out) = 0;
    // The same, the picture then made smaller to fit fitWidth x fitHeight (0: no bound that way),
    // keeping its proportions; a picture that fits is left as it is. Without a way of its own, a
    // codec decodes whole and shrinks the copy.
    virtual bool decodeFitting(const unsigned char* data, size_t size, int maxSide, long maxPixels,
                               int fitWidth, int fitHeight, ImageData& out);
    // The size a picture's header states, without decoding it, and the bytes decoding it holds at
    // the most for each of its pixels; false when the codec cannot tell.
    virtual bool statedSize(const unsigned char* data, size_t size, int& width, int& height,
                            int& decodeBytesPerPixel) const;
    // Writes the picture as PNG (RGB when dropAlpha).
    virtual bool encodePng(const ImageData& image, const std::string& path, bool dropAlpha) = 0;
    // The same PNG's bytes into `out`, for a caller that writes the file itself. Without a way of
    // its own a codec cannot, and returns false.
    virtual bool encodePngData(const ImageData& /*image*/, bool /*dropAlpha*/,
                               std::vector<unsigned char>& out) {
        out.clear();
        return false;
    }
    // Frees what the codec keeps for the calling thread; a worker thread that decoded or encoded
    // calls this as it ends.
    virtual void endWorkerThread() {}
};

}  // namespace engine
