/*
 * Reduces a blend function to an engine blend mode with blendModeOf and maps that to SDL's, with
 * ordinary alpha blending as the fallback.
 */
#include "engine/render/sdl/SdlBlendMode.h"

namespace engine {

SDL_BlendMode sdlBlendMode(const BlendFunc& blend) {
    switch (blendModeOf(blend)) {
        case BlendMode::Replace:
            return SDL_BLENDMODE_NONE;
        case BlendMode::Add:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            return SDL_BLENDMODE_MOD;
        case BlendMode::Normal:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

}  // namespace engine
