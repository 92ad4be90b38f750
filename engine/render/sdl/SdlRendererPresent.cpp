// The SDL back end's end of frame: the canvas scaled into the window with margins (letterbox), and
// the window's picture read back.
#include <SDL2/SDL.h>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/scene/CanvasFit.h"

namespace engine {

void SdlRenderer::endFrame() {
    if (m_capture) {
        auto done = std::move(m_capture);
        m_capture = nullptr;
        while (m_levels.size() > 1) popTarget();
        if (m_window && m_levels[0].sdlTexture) {
            presentCanvas();
            SDL_Texture* canvas = m_levels[0].sdlTexture;
            m_levels[0].sdlTexture = nullptr;  // read the window, not the canvas
            m_levels[0].width = m_windowWidth;
            m_levels[0].height = m_windowHeight;
            done(readPixels(Rect(0, 0, float(m_windowWidth), float(m_windowHeight))));
            m_levels[0].sdlTexture = canvas;
            m_levels[0].width = m_width;
            m_levels[0].height = m_height;
        } else {
            done(m_window ? readPixels(Rect(0, 0, float(m_width), float(m_height))) : readWindowPixels());
        }
    } else if (m_window && m_levels[0].sdlTexture) {
        while (m_levels.size() > 1) popTarget();
        presentCanvas();
    }
    if (m_window)
        SDL_RenderPresent(m_renderer);
    else
        SDL_RenderFlush(m_renderer);
}

void SdlRenderer::setWindowSize(const Size& pixels) {
    if (pixels.width < 1 || pixels.height < 1) return;
    m_windowWidth = int(pixels.width);
    m_windowHeight = int(pixels.height);
}

SDL_Texture* SdlRenderer::canvasTargetForFrame() {
    if (!m_window || (m_windowWidth == m_width && m_windowHeight == m_height)) return nullptr;
    if (!m_canvasTarget) {
        m_canvasTarget = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           m_width, m_height);
        if (!m_canvasTarget) {
            // Drawn unscaled from the window's corner rather than not at all.
            log("SdlRenderer: cannot make the %dx%d canvas: %s", m_width, m_height, SDL_GetError());
            return nullptr;
        }
        // The software renderer's filtered copy costs about twice the nearest one (13.6 against
        // 5.9 ms a frame for 2048 x 1536 into 2560 x 1440): it gets the nearest pixel.
        SDL_SetTextureScaleMode(m_canvasTarget, m_software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    return m_canvasTarget;
}

namespace {
// The canvas's place in a window of `height` pixels, as an SDL rectangle (y down).
SDL_Rect placedInWindow(const CanvasFit& fit, int height) {
    const Rect& r = fit.placed;
    return SDL_Rect{int(r.origin.x), height - int(r.origin.y) - int(r.size.height), int(r.size.width),
                    int(r.size.height)};
}
}  // namespace

void SdlRenderer::presentCanvas() {
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, marginColor.r, marginColor.g, marginColor.b, 255);
    SDL_RenderClear(m_renderer);
    const CanvasFit fit = CanvasFit::of(getOutputSize(), getWindowSize());
    const SDL_Rect dst = placedInWindow(fit, m_windowHeight);
    SDL_SetTextureBlendMode(m_levels[0].sdlTexture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(m_renderer, m_levels[0].sdlTexture, nullptr, &dst);
}

Image* SdlRenderer::readWindowPixels() {
    if (!m_surface || (m_windowWidth == m_width && m_windowHeight == m_height))
        return readPixels(Rect(0, 0, float(m_width), float(m_height)));
    SDL_RenderFlush(m_renderer);
    SDL_Surface* window =
        SDL_CreateRGBSurfaceWithFormat(0, m_windowWidth, m_windowHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!window) {
        log("SdlRenderer: cannot make a %dx%d window picture: %s", m_windowWidth, m_windowHeight,
            SDL_GetError());
        return nullptr;
    }
    SDL_FillRect(window, nullptr,
                 SDL_MapRGBA(window->format, marginColor.r, marginColor.g, marginColor.b, 255));
    const CanvasFit fit = CanvasFit::of(getOutputSize(), getWindowSize());
    SDL_Rect dst = placedInWindow(fit, m_windowHeight);
    SDL_Rect src{0, 0, m_width, m_height};
    // Unscaled the pixels are copied as they are; scaled, filtered as the window's copy is.
    if (dst.w == m_width && dst.h == m_height) {
        SDL_SetSurfaceBlendMode(m_surface, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(m_surface, &src, window, &dst);
    } else {
        SDL_SoftStretchLinear(m_surface, &src, window, &dst);
    }
    ImageData data;
    data.width = m_windowWidth;
    data.height = m_windowHeight;
    data.rgba.resize(size_t(data.width) * data.height * 4);
    SDL_ConvertPixels(data.width, data.height, SDL_PIXELFORMAT_ARGB8888, window->pixels, window->pitch,
                      SDL_PIXELFORMAT_RGBA32, data.rgba.data(), data.width * 4);
    SDL_FreeSurface(window);
    Image* image = Image::create();
    image->initWithImageData(std::move(data));
    return image;
}

}  // namespace engine
