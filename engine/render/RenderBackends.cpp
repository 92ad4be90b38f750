/*
 * Keeps one process-wide set of factory functions and makes renderers, font back ends and picture
 * codecs from it. The factories are called on a copy of the set, after the lock is released, so a
 * slow one does not hold up other threads. Fonts and pictures fall back to null objects, while a
 * renderer that cannot be made comes back as nullptr, which the caller must check.
 */
#include "engine/render/RenderBackends.h"

#include <mutex>

#include "engine/base/Log.h"
#include "engine/render/FontBackend.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/null/NullFontBackend.h"
#include "engine/render/null/NullImageCodec.h"
#include "engine/render/null/NullRenderer.h"

namespace engine {

namespace {

// Read by ImageCodec::get() on any thread: copied under the lock.
std::mutex& setMutex() {
    static std::mutex mutex;
    return mutex;
}

RenderBackendSet& installedSet() {
    static RenderBackendSet set;
    return set;
}

RenderBackendSet currentSet() {
    std::lock_guard<std::mutex> lock(setMutex());
    return installedSet();
}

}  // namespace

void installRenderBackends(const RenderBackendSet& set) {
    std::lock_guard<std::mutex> lock(setMutex());
    installedSet() = set;
}

std::unique_ptr<Renderer> createRenderer(RendererKind kind, int width, int height, const std::string& title) {
    // Tested before the kind, so the null renderer refuses an empty size too.
    if (width <= 0 || height <= 0) return nullptr;
    if (kind == RendererKind::Null) return std::make_unique<NullRenderer>(Size(float(width), float(height)));
    const RenderBackendSet set = currentSet();
    if (!set.renderer) {
        log("Renderer: no back end installed for a %s", kind == RendererKind::Window ? "window" : "canvas");
        return nullptr;
    }
    return set.renderer(kind, width, height, title);
}

std::unique_ptr<FontBackend> createFontBackend() {
    const RenderBackendSet set = currentSet();
    // The null back end is reached in two cases: no factory is installed, or the factory returned
    // nullptr.
    if (set.fonts)
        if (auto fonts = set.fonts()) return fonts;
    return std::make_unique<NullFontBackend>();
}

std::unique_ptr<ImageCodec> createImageCodec() {
    const RenderBackendSet set = currentSet();
    if (set.pictures)
        if (auto codec = set.pictures()) return codec;
    return std::make_unique<NullImageCodec>();
}

}  // namespace engine
