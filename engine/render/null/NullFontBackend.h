#pragma once
// Fonts that need no font library: every font file opens as a face of fixed metrics (each
// character half the pixel size wide, lines as high as the pixel size) that covers every
// character and renders blank coverage. Layout stays measurable and the same on every machine;
// no text shows.

#include "engine/render/FontBackend.h"

namespace engine {

class NullFontBackend : public FontBackend {
public:
    const char* name() const override { return "null"; }
    std::shared_ptr<Font> openFace(const std::string& fullPath, const std::string& asked,
                                   int pixelSize) override;
};

}  // namespace engine
