/*
 * Holds the process's one codec and the fallbacks for codecs that lack their own fitting or size
 * reading. The codec is made on first use, and again after install(nullptr).
 */
#include "engine/render/ImageCodec.h"

#include <mutex>

#include "engine/render/RenderBackends.h"

namespace engine {

namespace {

std::mutex& codecMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<ImageCodec>& installed() {
    static std::unique_ptr<ImageCodec> codec;
    return codec;
}

}  // namespace

ImageCodec& ImageCodec::get() {
    std::lock_guard<std::mutex> lock(codecMutex());
    auto& codec = installed();
    if (!codec) codec = createImageCodec();
    // The lock covers only the lookup, not the caller's use of the reference, which is why
    // install() must not run during a decode.
    return *codec;
}

bool ImageCodec::decodeFitting(const unsigned char* data, size_t size, int maxSide, long maxPixels,
                               int fitWidth, int fitHeight, ImageData& out) {
    if (!decode(data, size, maxSide, maxPixels, out)) return false;
    // Moved aside first, because shrinkToFit clears `out` before it reads the source pixels.
    ImageData whole = std::move(out);
    shrinkToFit(whole.rgba.data(), whole.width, whole.height, size_t(whole.width) * 4, fitWidth, fitHeight,
                out);
    return !out.empty();
}

bool ImageCodec::statedSize(const unsigned char*, size_t, int&, int&, int&) const {
    return false;
}

void ImageCodec::install(std::unique_ptr<ImageCodec> codec) {
    std::lock_guard<std::mutex> lock(codecMutex());
    installed() = std::move(codec);
}

}  // namespace engine
