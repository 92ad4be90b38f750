/*
 * Lends out one process-wide codec, created on first use under a mutex so that two threads calling
 * at once cannot both make one. The lock ends before the caller uses the codec, so replacing it
 * needs idle threads.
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
    return *codec;
}

void ImageCodec::install(std::unique_ptr<ImageCodec> codec) {
    std::lock_guard<std::mutex> lock(codecMutex());
    installed() = std::move(codec);
}

}  // namespace engine
