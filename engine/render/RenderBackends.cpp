/*
 * Picks the concrete classes behind the Renderer, FontBackend and ImageCodec interfaces and hands
 * them over as unique_ptr, so the caller owns each back end it asks for.
 */
#include "engine/render/RenderBackends.h"

#include "engine/render/FontBackend.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

std::unique_ptr<Renderer> createRenderer(RendererKind kind, int width, int height, const std::string& title) {
    switch (kind) {
        case RendererKind::Window:
            return SdlRenderer::createWindowed(title, width, height);
        case RendererKind::Offscreen:
            return SdlRenderer::createOffscreen(width, height);
        case RendererKind::Null:
            // NullRenderer is built directly, so the size is checked here: 0 x 600 gives nullptr.
            if (width <= 0 || height <= 0) return nullptr;
            return std::make_unique<NullRenderer>(Size(float(width), float(height)));
    }
    return nullptr;
}

// A null pointer or another kind of renderer fails the cast and gives nullptr.
SDL_Window* sdlWindowOf(Renderer* renderer) {
    auto* sdl = dynamic_cast<SdlRenderer*>(renderer);
    return sdl ? sdl->getWindow() : nullptr;
}

std::unique_ptr<FontBackend> createFontBackend() {
    return std::make_unique<SdlFontBackend>();
}

std::unique_ptr<ImageCodec> createImageCodec() {
    return std::make_unique<SdlImageCodec>();
}

}  // namespace engine
