#pragma once
// What opens font files for Font::open. The process has one, installed at start-up; until one is
// installed get() hands out the default of the program's back-end set (installRenderBackends), or
// the null one when the program installed none. Main thread only.

#include <memory>
#include <string>

#include "engine/render/Font.h"

namespace engine {

class FontBackend {
public:
    virtual ~FontBackend() = default;

    // The installed back end; never null.
    static FontBackend& get();
    // Replaces the back end and forgets the fonts the old one opened; nullptr goes back to the
    // default one.
    static void install(std::unique_ptr<FontBackend> backend);

    virtual const char* name() const = 0;
    // The face in the file at `fullPath` at pixelSize (> 0); `asked` is the name the caller gave,
    // for the log. nullptr, with the log line "Font: cannot open <asked>...", when it is no font.
    virtual std::shared_ptr<Font> openFace(const std::string& fullPath, const std::string& asked,
                                           int pixelSize) = 0;
};

}  // namespace engine
