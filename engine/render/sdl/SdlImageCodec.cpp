// SDL2_image decodes PNG and JPEG; it cannot report why a picture failed beyond SDL_GetError, and
// IMG_SavePNG is slow for large pictures (about 0.7 s at 2048x1536), so callers encode on a worker.
#include "engine/render/sdl/SdlImageCodec.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>
#include <mutex>

namespace engine::sdl {

namespace {
// SDL2_image loads its format libraries lazily, which is not thread-safe on first use.
void initOnce() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}
}  // namespace

bool decodeImage(const unsigned char* data, size_t size, int maxSide, ImageData& out) {
    initOnce();
    out = ImageData();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return false;
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > maxSide || loaded->h > maxSide) {
        SDL_FreeSurface(loaded);
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    SDL_LockSurface(rgba);
    const size_t row = static_cast<size_t>(out.width) * 4;
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.rgba[y * row], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

void endWorkerThread() {
    SDL_TLSCleanup();
}

bool encodePng(const ImageData& image, const std::string& path, bool dropAlpha) {
    initOnce();
    // SDL only reads the pixels here; the const_cast does not lead to a write.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    int rc;
    if (dropAlpha) {
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
        rc = rgb ? IMG_SavePNG(rgb, path.c_str()) : -1;
        if (rgb) SDL_FreeSurface(rgb);
    } else {
        rc = IMG_SavePNG(surface, path.c_str());
    }
    SDL_FreeSurface(surface);
    return rc == 0;
}

}  // namespace engine::sdl
