#pragma once
// The app's text model: every character (one UTF-8 code point) is as wide as the font size, so a
// text of n characters at size s is n * s wide. Only line heights come from the real font.
// Broken UTF-8 is measured and cut without reading past the text: a byte that does not start a
// well-formed sequence counts as one character on its own.

#include <functional>
#include <string>
#include <vector>

// Number of characters of `text` in the sense above.
int utf8Length(const std::string& text);
// Byte offset where each character starts.
std::vector<size_t> utf8CharStarts(const std::string& text);

// fontSize * number of characters; the font is not used.
int getWidthOfFont(const std::string& text, const std::string& font, int fontSize);
int getLengthOfString(const std::string& text, const std::string& font, int fontSize);

// Line height of a font at a size, measured once per size for the process: the first font asked
// for at a size fixes the height of that size (the cache is keyed by size alone).
int getHeightOfFont(const std::string& font, int fontSize);

// The first max(1, int(maxWidth / fontSize)) characters of text (whole text when shorter).
std::string getStringOfLength(const std::string& text, const std::string& font, float maxWidth, int fontSize);

// Text broken into lines of max(1, int(maxWidth / fontSize)) characters joined by "\n" (no
// trailing "\n"); text unchanged when it fits on one line. Every line is kept, also one equal to
// the line before it.
std::string multiLineString(const std::string& text, float maxWidth, const std::string& font, int fontSize);

// Text from stored or downloaded data is cut to this many characters before it is shown: no
// label of the app shows more, and laying out and drawing a longer one only costs time.
constexpr int kMaxShownCharacters = 1000;
// The first kMaxShownCharacters characters of text (whole text when shorter).
std::string cutForDisplay(const std::string& text);

bool isBlankString(const std::string& s);  // true when empty
bool isChinese();                          // the device language is Chinese

struct FontHeight {
    int fontSize;
    int height;
};

namespace detail {
// How a line height is measured on a cache miss (default: a TTF label of "font"); nullptr restores
// the default. Tests swap it in to count measurements.
void setFontHeightMeasurer(std::function<int(const std::string& font, int fontSize)> measurer);
// Forgets every measured height (tests).
void clearFontHeightCache();
}  // namespace detail
