/*
 * Fills a set with three plain factory functions, so no renderer, font back end or codec is built
 * until one of them is called.
 */
#include "engine/render/sdl/SdlBackends.h"

#include "engine/render/sdl/SdlFontBackend.h"
#include "engine/render/sdl/SdlImageCodec.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

namespace {

std::unique_ptr<Renderer> makeRenderer(RendererKind kind, int width, int height, const std::string& title) {
    switch (kind) {
        case RendererKind::Window:
            return SdlRenderer::createWindowed(title, width, height);
        case RendererKind::Offscreen:
            return SdlRenderer::createOffscreen(width, height);
        case RendererKind::Null:
            // Ends at the nullptr below, as does a value outside the enumerators.
            break;  // the engine's own
    }
    return nullptr;
}

std::unique_ptr<FontBackend> makeFonts() {
    return std::make_unique<SdlFontBackend>();
}

std::unique_ptr<ImageCodec> makeCodec() {
    return std::make_unique<SdlImageCodec>();
}

}  // namespace

RenderBackendSet sdlRenderBackends() {
    RenderBackendSet set;
    set.renderer = makeRenderer;
    set.fonts = makeFonts;
    set.pictures = makeCodec;
    return set;
}

SDL_Window* sdlWindowOf(Renderer* renderer) {
    // The cast yields nullptr for a null pointer as for another renderer type, so one test covers
    // both.
    auto* sdl = dynamic_cast<SdlRenderer*>(renderer);
    return sdl ? sdl->getWindow() : nullptr;
}

}  // namespace engine
