/*
 * Gives text layout fixed numbers: a width is the character count times one advance. NullFont's
 * measure and fit use the same advance and the same rule for where a character starts, so their
 * answers agree.
 */
#include "engine/render/null/NullFontBackend.h"

namespace engine {

namespace {

// Characters of UTF-8 text: every byte that does not continue a sequence starts one.
size_t characters(const std::string& utf8, size_t bytes) {
    size_t n = 0;
    for (size_t i = 0; i < bytes && i < utf8.size(); ++i)
        n += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    return n;
}

class NullFont : public Font {
public:
    explicit NullFont(int pixelSize) : m_pixelSize(pixelSize) {}
    int getLineHeight() const override { return m_pixelSize; }
    int getAscent() const override { return m_pixelSize * 4 / 5; }
    int measure(const std::string& utf8) const override {
        return int(characters(utf8, utf8.size())) * advance();
    }
    size_t fit(const std::string& utf8, int maxWidth) const override {
        // At pixel size 20 the advance is 10, so a maxWidth of 35 fits three characters.
        const int fitting = advance() > 0 ? maxWidth / advance() : 0;
        if (fitting <= 0) return 0;
        size_t i = 0;
        for (int n = 0; i < utf8.size(); ++i) {
            // Stops at the first byte of the character that no longer fits, so the returned byte
            // count does not split a sequence.
            if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && n++ == fitting) break;
        }
        return i;
    }
    bool covers(const std::string& /*utf8*/) const override { return true; }
    bool renderLine(const std::string& utf8, std::vector<uint8_t>& coverage, int& width,
                    int& height) const override {
        width = measure(utf8);
        height = getLineHeight();
        // Empty text has width 0 and gives false; width and height are set by then, but coverage
        // keeps its old content.
        if (width <= 0 || height <= 0) return false;
        coverage.assign(size_t(width) * size_t(height), 0);
        return true;
    }

private:
    // Pixel size 1 would halve to 0, so the advance is held at 1 or more.
    int advance() const { return m_pixelSize / 2 > 0 ? m_pixelSize / 2 : 1; }
    int m_pixelSize;
};

}  // namespace

std::shared_ptr<Font> NullFontBackend::openFace(const std::string& /*fullPath*/, const std::string& /*asked*/,
                                                int pixelSize) {
    return std::make_shared<NullFont>(pixelSize > 0 ? pixelSize : 1);
}

}  // namespace engine
