/*
 * Finds a font file on the search path, has the back end open it and shares the result per path
 * and pixel size.
 */
#include "engine/render/Font.h"

#include <map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/FontBackend.h"
#include "engine/render/RenderBackends.h"

namespace engine {

namespace {

std::map<std::pair<std::string, int>, std::shared_ptr<Font>>& cache() {
    static std::map<std::pair<std::string, int>, std::shared_ptr<Font>> fonts;
    return fonts;
}

std::unique_ptr<FontBackend>& installed() {
    static std::unique_ptr<FontBackend> backend;
    return backend;
}

}  // namespace

FontBackend& FontBackend::get() {
    auto& backend = installed();
    if (!backend) backend = createFontBackend();
    return *backend;
}

void FontBackend::install(std::unique_ptr<FontBackend> backend) {
    // The cached fonts came from the old back end, so they go before it is replaced.
    cache().clear();
    installed() = std::move(backend);
}

std::shared_ptr<Font> Font::open(const std::string& file, int pixelSize) {
    if (pixelSize <= 0) pixelSize = 1;
    const std::string full =
        file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
    // Keyed by the resolved path, so two names that lead to one file share a font.
    auto key = std::make_pair(full.empty() ? file : full, pixelSize);
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;
    if (full.empty()) {
        log("Font: cannot open %s (file not found)", file.c_str());
        return nullptr;
    }
    std::shared_ptr<Font> opened = FontBackend::get().openFace(full, file, pixelSize);
    // A failed open is not cached, so the next call for that file tries again.
    if (opened) cache()[key] = opened;
    return opened;
}

void Font::clearCache() {
    cache().clear();
}

}  // namespace engine
