#pragma once
// A TrueType face at one pixel size: metrics, measuring and rendering of one line as coverage.
// Opened fonts are cached per (file, size) for the process; the installed FontBackend opens them.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Font {
public:
    // Relative names are looked up on the file search path; .ttc files open their first face.
    // nullptr, with the log line "Font: cannot open <file>", when the file is missing or not a font.
    static std::shared_ptr<Font> open(const std::string& file, int pixelSize);
    static void clearCache();

    virtual ~Font() = default;
    virtual int getLineHeight() const = 0;  // ascent + descent, in pixels
    virtual int getAscent() const = 0;
    // Advance width of the text in pixels.
    virtual int measure(const std::string& utf8) const = 0;
    // Bytes of the text, cut at a character boundary, whose width fits in maxWidth pixels.
    virtual size_t fit(const std::string& utf8, int maxWidth) const = 0;
    // Whether the font itself has every character of the text. Characters it lacks are still drawn,
    // from the system's CJK font or as a box; this tells the app's own glyphs from those.
    virtual bool covers(const std::string& utf8) const = 0;
    // One line as 8-bit coverage, width x height (height = line height), rows top first.
    virtual bool renderLine(const std::string& utf8, std::vector<uint8_t>& coverage, int& width,
                            int& height) const = 0;
};

}  // namespace engine
