#pragma once
// Fonts through SDL2_ttf (FreeType), with the system's CJK font for the characters a font lacks.

#include "engine/render/FontBackend.h"

namespace engine {

class SdlFontBackend : public FontBackend {
public:
    const char* name() const override { return "sdl-ttf"; }
    std::shared_ptr<Font> openFace(const std::string& fullPath, const std::string& asked,
                                   int pixelSize) override;
};

}  // namespace engine
