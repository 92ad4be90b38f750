#include "Classes/common/TextUtil.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

int measureFontHeightWithLabel(const std::string& font, int fontSize);  // FontMeasure.cpp

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at text[i], or 1 when it is not one.
size_t sequenceLength(const std::string& text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // no overlong forms
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        return 1;
    }
    if (i + n > text.size()) return 1;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < lo || second > hi) return 1;
    for (size_t k = 2; k < n; ++k)
        if (!isContinuation(static_cast<unsigned char>(text[i + k]))) return 1;
    return n;
}

// Characters per line or per cut: max(1, int(maxWidth / fontSize)); INT_MAX when no size is given.
int charactersPerWidth(float maxWidth, int fontSize) {
    if (fontSize <= 0) return INT_MAX;
    const double k = static_cast<double>(maxWidth) / fontSize;
    if (!(k >= 1.0)) return 1;  // also NaN
    return k >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(k);
}

std::function<int(const std::string&, int)>& measurer() {
    static std::function<int(const std::string&, int)> m;
    return m;
}

std::vector<FontHeight>& fontHeightCache() {
    static std::vector<FontHeight> cache;
    return cache;
}

}  // namespace

std::vector<size_t> utf8CharStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i += sequenceLength(text, i)) starts.push_back(i);
    return starts;
}

int utf8Length(const std::string& text) {
    int n = 0;
    for (size_t i = 0; i < text.size(); i += sequenceLength(text, i)) ++n;
    return n;
}

int getWidthOfFont(const std::string& text, const std::string& /*font*/, int fontSize) {
    return fontSize * utf8Length(text);
}

int getLengthOfString(const std::string& text, const std::string& font, int fontSize) {
    return getWidthOfFont(text, font, fontSize);
}

int getHeightOfFont(const std::string& font, int fontSize) {
    std::vector<FontHeight>& cache = fontHeightCache();
    for (const FontHeight& entry : cache)
        if (entry.fontSize == fontSize) return entry.height;
    const int height = measurer() ? measurer()(font, fontSize) : measureFontHeightWithLabel(font, fontSize);
    cache.push_back({fontSize, height});
    return height;
}

std::string getStringOfLength(const std::string& text, const std::string& /*font*/, float maxWidth,
                              int fontSize) {
    const int k = charactersPerWidth(maxWidth, fontSize);
    const std::vector<size_t> starts = utf8CharStarts(text);
    if (static_cast<long>(starts.size()) <= k) return text;
    return text.substr(0, starts[k]);
}

namespace {

// One paragraph (no line feed inside) cut into lines of k characters.
std::string breakParagraph(const std::string& text, int k) {
    const std::vector<size_t> starts = utf8CharStarts(text);
    const size_t count = starts.size();
    if (count <= static_cast<size_t>(k)) return text;  // fits on one line

    std::string out;
    for (size_t first = 0; first < count; first += k) {
        const size_t begin = starts[first];
        const size_t end = first + k < count ? starts[first + k] : text.size();
        if (first > 0) out += '\n';
        out.append(text, begin, end - begin);
    }
    return out;
}

}  // namespace

std::string multiLineString(const std::string& text, float maxWidth, const std::string& /*font*/,
                            int fontSize) {
    const int k = charactersPerWidth(maxWidth, fontSize);
    // A line feed already in the text ends its line: each paragraph is cut on its own, so the
    // next line starts full-width instead of counting the line feed as a character.
    std::string out;
    size_t from = 0;
    while (true) {
        const size_t feed = text.find('\n', from);
        out +=
            breakParagraph(text.substr(from, feed == std::string::npos ? std::string::npos : feed - from), k);
        if (feed == std::string::npos) break;
        out += '\n';
        from = feed + 1;
    }
    return out;
}

std::string cutForDisplay(const std::string& text) {
    // Counts only as far as needed: the text may be far longer.
    size_t i = 0;
    for (int n = 0; n < kMaxShownCharacters && i < text.size(); ++n) i += sequenceLength(text, i);
    return i >= text.size() ? text : text.substr(0, i);
}

bool isBlankString(const std::string& s) {
    return s.empty();
}

bool isChinese() {
    // The first locale variable that is set decides, as the C library would.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::strncmp(value, "zh", 2) == 0;
    }
    return false;
}

namespace detail {
void setFontHeightMeasurer(std::function<int(const std::string&, int)> m) {
    measurer() = std::move(m);
}
void clearFontHeightCache() {
    fontHeightCache().clear();
}
}  // namespace detail
