// Fonts through SDL2_ttf (FreeType). It cannot shape complex scripts (no HarfBuzz layout is asked
// for); Chinese and Latin text need none.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstring>
#include <map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Font.h"

namespace engine {

namespace {

class SdlFont : public Font {
public:
    explicit SdlFont(TTF_Font* font) : m_font(font) {}
    ~SdlFont() override {
        if (TTF_WasInit()) TTF_CloseFont(m_font);
    }
    int getLineHeight() const override { return TTF_FontHeight(m_font); }
    int getAscent() const override { return TTF_FontAscent(m_font); }
    int measure(const std::string& utf8) const override {
        if (utf8.empty()) return 0;
        int w = 0, h = 0;
        if (TTF_SizeUTF8(m_font, utf8.c_str(), &w, &h) != 0) return 0;
        return w;
    }
    size_t fit(const std::string& utf8, int maxWidth) const override {
        if (utf8.empty() || maxWidth <= 0) return 0;
        int extent = 0, count = 0;
        if (TTF_MeasureUTF8(m_font, utf8.c_str(), maxWidth, &extent, &count) != 0) return 0;
        // count is in characters; walk that many UTF-8 sequences.
        size_t i = 0;
        for (int c = 0; c < count && i < utf8.size(); ++c) {
            ++i;
            while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
        }
        return i;
    }
    bool renderLine(const std::string& utf8, std::vector<uint8_t>& coverage, int& width,
                    int& height) const override {
        coverage.clear();
        width = 0;
        height = getLineHeight();
        if (utf8.empty()) return true;
        SDL_Surface* text = TTF_RenderUTF8_Blended(m_font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (!text) return false;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(text);
        if (!argb) return false;
        width = argb->w;
        height = argb->h;
        coverage.resize(size_t(width) * height);
        SDL_LockSurface(argb);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                y * argb->pitch);
            for (int x = 0; x < width; ++x) coverage[size_t(y) * width + x] = uint8_t(row[x] >> 24);
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
        return true;
    }

private:
    TTF_Font* m_font;
};

std::map<std::pair<std::string, int>, std::shared_ptr<Font>>& cache() {
    static std::map<std::pair<std::string, int>, std::shared_ptr<Font>> fonts;
    return fonts;
}

}  // namespace

std::shared_ptr<Font> Font::open(const std::string& file, int pixelSize) {
    if (pixelSize <= 0) pixelSize = 1;
    const std::string full =
        file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
    auto key = std::make_pair(full.empty() ? file : full, pixelSize);
    auto it = cache().find(key);
    if (it != cache().end()) return it->second;
    if (full.empty()) {
        log("Font: cannot open %s (file not found)", file.c_str());
        return nullptr;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("Font: cannot start SDL_ttf: %s", TTF_GetError());
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(full.c_str(), pixelSize, 0);
    if (!font) {
        log("Font: cannot open %s: %s", file.c_str(), TTF_GetError());
        return nullptr;
    }
    auto opened = std::make_shared<SdlFont>(font);
    cache()[key] = opened;
    return opened;
}

void Font::clearCache() {
    cache().clear();
}

}  // namespace engine
