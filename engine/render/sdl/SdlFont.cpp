// Fonts through SDL2_ttf (FreeType). It cannot shape complex scripts (no HarfBuzz layout is asked
// for); Chinese and Latin text need none.
//
// The app's fonts hold only the glyphs it ships text for; text from outside (a store page's update
// note) may need others. Characters the font lacks are taken, glyph by glyph, from one full CJK
// font of the system: $LIANZI_FALLBACK_FONT when set, else what fontconfig (fc-match) names for
// Chinese, else a known path of Debian's fonts-wqy-microhei or Noto CJK. A character that neither
// font has is drawn as a hollow box, so the gap shows. Text the font covers wholly is measured and
// drawn as before, kerning and all.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/Font.h"
#include "engine/render/sdl/SdlFontBackend.h"

namespace engine {

namespace {

// What fc-match names for Chinese text, or empty.
std::string askFontconfig() {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    char program[] = "fc-match", format[] = "-f", field[] = "%{file}", pattern[] = ":lang=zh-cn";
    char* argv[] = {program, format, field, pattern, nullptr};
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, program, &actions, nullptr, argv, ::environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while (started && (n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    if (started) ::waitpid(pid, &status, 0);
    if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return out;
}

// The fallback font's file, looked for once; empty when there is none.
const std::string& fallbackFile() {
    static const std::string file = [] {
        std::error_code ec;
        if (const char* named = std::getenv("LIANZI_FALLBACK_FONT"); named && *named)
            return std::string(named);
        const std::string matched = askFontconfig();
        // fontconfig answers with some font even when no CJK font is installed: take it only when
        // it is one of the fonts that has the characters.
        for (const char* known :
             {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
              "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
              "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "/usr/share/fonts/truetype/arphic/ukai.ttc"}) {
            if (!matched.empty() && matched == known) return matched;
        }
        for (const char* known :
             {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
              "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
              "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "/usr/share/fonts/truetype/arphic/ukai.ttc"}) {
            if (std::filesystem::exists(known, ec)) return std::string(known);
        }
        return matched;
    }();
    return file;
}

// Decodes the next code point of UTF-8 at i (advancing i); U+FFFD for a broken sequence.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = more == 3 ? (b & 0x07) : more == 2 ? (b & 0x0F) : more == 1 ? (b & 0x1F) : b;
    if (b >= 0x80 && b < 0xC0) return 0xFFFD;
    for (; more > 0; --more) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Marks that change the character before them and have no look of their own.
bool isInvisibleMark(uint32_t cp) {
    return (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x200B && cp <= 0x200F) || cp == 0x2060 || cp == 0xFEFF ||
           (cp >= 0xE0100 && cp <= 0xE01EF);
}

// Answers for texts asked about lately, one text per slot, found by a hash of the text and a number
// asked with it. A label lays the same text out again for each setter, and text boxes measure the
// lines they are given again: those ask the font the same questions. Slots keep their strings'
// room, so a full table takes no more memory.
class RecentAnswers {
public:
    // Texts longer than this are not kept.
    static constexpr size_t kLongestKept = 4096;
    bool find(const std::string& text, int asked, int& answer) const {
        const Slot& slot = slotFor(text, asked);
        if (!slot.used || slot.asked != asked || slot.text != text) return false;
        answer = slot.answer;
        return true;
    }
    void keep(const std::string& text, int asked, int answer) {
        if (text.size() > kLongestKept) return;
        Slot& slot = slotFor(text, asked);
        slot.text.assign(text);
        slot.asked = asked;
        slot.answer = answer;
        slot.used = true;
    }

private:
    struct Slot {
        std::string text;
        int asked = 0;
        int answer = 0;
        bool used = false;
    };
    static constexpr size_t kSlots = 128;
    const Slot& slotFor(const std::string& text, int asked) const {
        return const_cast<RecentAnswers*>(this)->slotFor(text, asked);
    }
    Slot& slotFor(const std::string& text, int asked) {
        const size_t hash =
            std::hash<std::string>{}(text) ^ (size_t(unsigned(asked)) * 0x9E3779B97F4A7C15ull);
        return m_slots[hash % kSlots];
    }
    std::array<Slot, kSlots> m_slots;
};

class SdlFont : public Font {
public:
    SdlFont(TTF_Font* font, int pixelSize) : m_font(font), m_pixelSize(pixelSize) {}
    ~SdlFont() override {
        if (TTF_WasInit()) {
            TTF_CloseFont(m_font);
            if (m_fallback) TTF_CloseFont(m_fallback);
        }
    }
    int getLineHeight() const override { return TTF_FontHeight(m_font); }
    int getAscent() const override { return TTF_FontAscent(m_font); }
    int measure(const std::string& utf8) const override {
        if (utf8.empty()) return 0;
        if (utf8.size() <= kShortTextBytes) return shortTextWidth(utf8.data(), utf8.size());
        int width = 0;
        if (m_recentWidths.find(utf8, 0, width)) return width;
        width = measureUncached(utf8);
        m_recentWidths.keep(utf8, 0, width);
        return width;
    }
    size_t fit(const std::string& utf8, int maxWidth) const override {
        if (utf8.empty() || maxWidth <= 0) return 0;
        int fitted = 0;
        if (m_recentFits.find(utf8, maxWidth, fitted)) return size_t(fitted);
        const size_t bytes = fitUncached(utf8, maxWidth);
        m_recentFits.keep(utf8, maxWidth, int(bytes));
        return bytes;
    }
    bool renderLine(const std::string& utf8, std::vector<uint8_t>& coverage, int& width,
                    int& height) const override {
        coverage.clear();
        width = 0;
        height = getLineHeight();
        if (utf8.empty()) return true;
        if (!coversAll(utf8)) return renderRuns(utf8, coverage, width, height);
        return renderWith(m_font, utf8, coverage, width, height);
    }

private:
    // A stretch of text drawn with one font, or one missing character drawn as a box.
    struct Run {
        TTF_Font* font = nullptr;  // nullptr: a box
        std::string text;
    };

    size_t fitUncached(const std::string& utf8, int maxWidth) const {
        if (!coversAll(utf8)) return fitByRuns(utf8, maxWidth);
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

    // Texts of up to this many bytes (one character, or a few ASCII ones) keep their widths.
    static constexpr size_t kShortTextBytes = 7;
    // The most short texts (and code points) kept; past it they are forgotten and looked up again.
    static constexpr size_t kMostKeptWidths = 1 << 16;

    int measureUncached(const std::string& utf8) const {
        if (coversAll(utf8)) return measureWith(m_font, utf8);
        int width = 0;
        for (const Run& run : runsOf(utf8)) width += runWidth(run);
        return width;
    }

    // The width measure() gives a short text, measured once per font: laying text out character by
    // character asks for the same few characters over and over, and each measuring shapes the text.
    int shortTextWidth(const char* bytes, size_t length) const {
        uint64_t key = uint64_t(length) << 56;
        for (size_t i = 0; i < length; ++i) key |= uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
        auto it = m_shortWidths.find(key);
        if (it != m_shortWidths.end()) return it->second;
        if (m_shortWidths.size() >= kMostKeptWidths) m_shortWidths.clear();
        const int width = measureUncached(std::string(bytes, length));
        m_shortWidths.emplace(key, width);
        return width;
    }

    // Which face has a code point, looked up once per font.
    enum Holder : uint8_t { kInFont = 1, kNotInFont = 2, kInFallback = 3, kInNone = 4 };
    bool inFont(uint32_t cp) const {
        auto it = m_holders.find(cp);
        if (it == m_holders.end()) {
            if (m_holders.size() >= kMostKeptWidths) m_holders.clear();
            it = m_holders.emplace(cp, TTF_GlyphIsProvided32(m_font, cp) ? kInFont : kNotInFont).first;
        }
        return it->second == kInFont;
    }
    // The face that draws a code point: the font, else the fallback font, else none (a box).
    TTF_Font* holderOf(uint32_t cp) const {
        if (inFont(cp)) return m_font;
        uint8_t& holder = m_holders[cp];
        if (holder == kNotInFont)
            holder = fallback() && TTF_GlyphIsProvided32(m_fallback, cp) ? kInFallback : kInNone;
        return holder == kInFallback ? m_fallback : nullptr;
    }

    static int measureWith(TTF_Font* font, const std::string& utf8) {
        int w = 0, h = 0;
        if (utf8.empty() || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
        return w;
    }
    int boxWidth() const { return std::max(2, m_pixelSize * 3 / 5); }
    int runWidth(const Run& run) const { return run.font ? measureWith(run.font, run.text) : boxWidth(); }

    bool covers(const std::string& utf8) const override { return coversAll(utf8); }

    bool coversAll(const std::string& utf8) const {
        for (size_t i = 0; i < utf8.size();) {
            // ASCII is in every font the app uses; skip the lookup for it.
            if (static_cast<unsigned char>(utf8[i]) < 0x80) {
                ++i;
                continue;
            }
            if (!inFont(nextCodePoint(utf8, i))) return false;
        }
        return true;
    }

    TTF_Font* fallback() const {
        if (!m_fallbackTried) {
            m_fallbackTried = true;
            const std::string& file = fallbackFile();
            if (!file.empty()) m_fallback = TTF_OpenFontIndex(file.c_str(), m_pixelSize, 0);
            if (!m_fallback) log("Font: no fallback font for characters the font lacks; they show as boxes");
        }
        return m_fallback;
    }

    std::vector<Run> runsOf(const std::string& utf8) const {
        std::vector<Run> runs;
        for (size_t i = 0; i < utf8.size();) {
            const size_t start = i;
            const uint32_t cp = nextCodePoint(utf8, i);
            if (isInvisibleMark(cp)) continue;
            TTF_Font* font = holderOf(cp);
            if (font && !runs.empty() && runs.back().font == font)
                runs.back().text.append(utf8, start, i - start);
            else
                runs.push_back(Run{font, utf8.substr(start, i - start)});
        }
        return runs;
    }

    size_t fitByRuns(const std::string& utf8, int maxWidth) const {
        // Character by character: lines are short, and this path is taken only for foreign text.
        int width = 0;
        size_t i = 0;
        while (i < utf8.size()) {
            size_t next = i;
            nextCodePoint(utf8, next);
            const int w = shortTextWidth(utf8.data() + i, next - i);
            if (width + w > maxWidth) break;
            width += w;
            i = next;
        }
        return i;
    }

    bool renderRuns(const std::string& utf8, std::vector<uint8_t>& coverage, int& width, int& height) const {
        const std::vector<Run> runs = runsOf(utf8);
        height = getLineHeight();
        width = 0;
        std::vector<int> widths;
        widths.reserve(runs.size());
        for (const Run& run : runs) {
            widths.push_back(runWidth(run));
            width += widths.back();
        }
        coverage.assign(size_t(width) * size_t(height), 0);
        const int ascent = getAscent();
        int x = 0;
        for (size_t r = 0; r < runs.size(); ++r) {
            const Run& run = runs[r];
            const int w = widths[r];
            if (!run.font) {
                drawBox(coverage, width, height, x, w, ascent);
            } else {
                std::vector<uint8_t> part;
                int pw = 0, ph = 0;
                if (renderWith(run.font, run.text, part, pw, ph)) {
                    // Baselines meet: the run's own ascent above it.
                    const int dy = ascent - TTF_FontAscent(run.font);
                    for (int y = 0; y < ph; ++y) {
                        const int ty = y + dy;
                        if (ty < 0 || ty >= height) continue;
                        for (int px = 0; px < pw && x + px < width; ++px) {
                            uint8_t& c = coverage[size_t(ty) * width + size_t(x + px)];
                            c = std::max(c, part[size_t(y) * pw + px]);
                        }
                    }
                }
            }
            x += w;
        }
        return true;
    }

    // A hollow box as tall as a capital, centred in its advance.
    void drawBox(std::vector<uint8_t>& coverage, int width, int height, int x, int w, int ascent) const {
        const int stroke = std::max(1, m_pixelSize / 16);
        const int bw = std::max(2, w - 2 * std::max(1, w / 8)), left = x + (w - bw) / 2;
        const int top = std::max(0, ascent - ascent * 4 / 5), bottom = std::min(height, ascent);
        for (int y = top; y < bottom; ++y)
            for (int px = left; px < left + bw && px < width; ++px) {
                const bool edge = y < top + stroke || y >= bottom - stroke || px < left + stroke ||
                                  px >= left + bw - stroke;
                if (edge) coverage[size_t(y) * width + size_t(px)] = 255;
            }
    }

    static bool renderWith(TTF_Font* font, const std::string& utf8, std::vector<uint8_t>& coverage,
                           int& width, int& height) {
        SDL_Surface* text = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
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

    TTF_Font* m_font;
    int m_pixelSize;
    mutable TTF_Font* m_fallback = nullptr;  // opened when first needed
    mutable bool m_fallbackTried = false;
    mutable std::unordered_map<uint64_t, int> m_shortWidths;  // bytes and length -> width
    mutable std::unordered_map<uint32_t, uint8_t> m_holders;  // code point -> Holder
    mutable RecentAnswers m_recentWidths;                     // measure(), of longer texts
    mutable RecentAnswers m_recentFits;                       // fit(), by the width asked
};

}  // namespace

std::shared_ptr<Font> SdlFontBackend::openFace(const std::string& full, const std::string& file,
                                               int pixelSize) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("Font: cannot start SDL_ttf: %s", TTF_GetError());
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(full.c_str(), pixelSize, 0);
    if (!font) {
        log("Font: cannot open %s: %s", file.c_str(), TTF_GetError());
        return nullptr;
    }
    return std::make_shared<SdlFont>(font, pixelSize);
}

}  // namespace engine
