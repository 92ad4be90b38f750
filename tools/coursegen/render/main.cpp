// coursegen-render: draws the course pictures from the job file written by gen.js.
//   coursegen-render pictures JOB RESOURCES [THREADS]   every character's model, chart, thumbnail,
//   illustration coursegen-render sheet JOB RESOURCES OUT.png KEY...  review sheet of the named characters
//   (not shipped) coursegen-render lookalike FONT PAIRS                how alike the font draws each pair of
//   characters
//                                                        ("1l,0O"): one line "PAIR OVERLAP" each, overlap
//                                                        of their inked pixels from 0 (apart) to 1 (same)
#include <cairo-ft.h>
#include <json/json.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Course.h"
#include "Fonts.h"
#include "Palette.h"
#include "Pictures.h"

namespace {

// Turns a JSON job file into palette PNGs, or into one contact sheet, and can also score how alike
// a font draws pairs of characters. For the first two modes main loads the job into a vector of
// characters, which nothing changes afterwards. Picture mode shares that vector between worker
// threads that take the next character from an atomic counter; sheet mode passes pointers into it
// to the drawing code. The scoring mode needs no job file and works on a FreeType face directly.
const char* kTextFont = "/usr/share/fonts/truetype/arphic/ukai.ttc";
const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Palette sizes: enough for the antialiased edges of each kind of picture.
constexpr int kModelColours = 8;
constexpr int kChartColours = 24;
constexpr int kThumbColours = 64;
constexpr int kIllustrationColours = 128;

// Takes ownership of the surface and destroys it whether or not the write succeeds, so a caller
// can pass a draw function's result straight in.
bool save(cairo_surface_t* s, const std::string& path, int colours) {
    const bool ok = writePalettePng(s, path, colours);
    cairo_surface_destroy(s);
    return ok;
}

// Returns true only if no worker failed to load its fonts and no picture failed to save. A failure
// does not stop the run: the remaining characters are still drawn.
bool renderAll(const std::vector<Character>& chars, const std::string& readingFont, const std::string& res,
               unsigned threads) {
    const std::string base = res + "/data/qiaolumen/";
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&]() {
        // Built inside the worker, so no Fonts object is shared between threads.
        Fonts fonts(kTextFont, readingFont, kEmojiFont);
        if (!fonts.ok()) {
            ok = false;
            return;
        }
        // The atomic post-increment hands each index to one worker: the first two to ask get 0 and
        // 1, and whoever finishes first takes 2. A slow character therefore holds up one thread
        // only.
        for (size_t i = next++; i < chars.size(); i = next++) {
            const Character& c = chars[i];
            bool done = save(drawModel(c), base + "letter/" + c.stem + "@2x~ipad.png", kModelColours);
            // &= evaluates its right side even when done is already false, so one failed file does
            // not keep this character's other pictures from being written.
            done &= save(drawChart(c, fonts), base + "letter/letter_stroke_" + c.key + "@2x~ipad.png",
                         kChartColours);
            done &= save(drawThumb(c), base + "letter_thumb/L_" + c.key + "@2x~ipad.png", kThumbColours);
            done &= save(drawIllustration(c, fonts), base + "letter_image/element_" + c.stem + "@2x~ipad.png",
                         kIllustrationColours);
            // The flag is only ever lowered, so a later success on another thread cannot hide an
            // earlier failure.
            if (!done) ok = false;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    return ok;
}

// Draws two characters of the font at 96 px on the same origin and compares their inked pixels
// (intersection over union), as a reader compares the shapes.
double overlap(FT_Face face, const std::string& a, const std::string& b) {
    auto ink = [&](const std::string& text) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 160, 160);
        cairo_t* cr = cairo_create(s);
        cairo_font_face_t* f = cairo_ft_font_face_create_for_ft_face(face, 0);
        cairo_set_font_face(cr, f);
        cairo_set_font_size(cr, 96);
        cairo_move_to(cr, 30, 120);
        cairo_show_text(cr, text.c_str());
        // Pending drawing must reach the pixel buffer before it is read directly below.
        cairo_surface_flush(s);
        std::vector<bool> out(160 * 160);
        const unsigned char* d = cairo_image_surface_get_data(s);
        // Cairo may pad rows, so the source is indexed by stride while the result is packed at 160
        // per row.
        const int stride = cairo_image_surface_get_stride(s);
        // A pixel counts as ink from about half coverage (128 of 255), which drops the faint
        // antialiased fringe.
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x) out[y * 160 + x] = d[y * stride + x] >= 128;
        cairo_destroy(cr);
        cairo_font_face_destroy(f);
        cairo_surface_destroy(s);
        return out;
    };
    const std::vector<bool> p = ink(a), q = ink(b);
    int both = 0, either = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        both += p[i] && q[i];
        either += p[i] || q[i];
    }
    // With 300 pixels inked in both and 400 in either, the result is 0.75. Two blank drawings
    // count as identical, which also avoids dividing by zero.
    return either ? double(both) / either : 1.0;
}

// Lengths are counted in bytes, so only pairs of two single-byte characters are scored; other
// entries are skipped without a message and do not change the result.
bool printLookalikes(const std::string& fontPath, const std::string& pairs) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath.c_str(), 0, &face)) {
        std::fprintf(stderr, "cannot open %s\n", fontPath.c_str());
        if (library) FT_Done_FreeType(library);
        return false;
    }
    // For "1l,0O" the first comma is at 2, giving "1l" and a new start of 3; no further comma
    // means the end, 5, giving "0O", and the start of 6 ends the loop.
    size_t from = 0;
    while (from < pairs.size()) {
        size_t comma = pairs.find(',', from);
        if (comma == std::string::npos) comma = pairs.size();
        const std::string pair = pairs.substr(from, comma - from);
        if (pair.size() == 2)
            std::printf("%s %.3f\n", pair.c_str(), overlap(face, pair.substr(0, 1), pair.substr(1, 1)));
        from = comma + 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

}  // namespace

// Appends to out in file order. When it returns false, neither out nor readingFont has been
// touched.
bool readCourse(const std::string& path, std::vector<Character>& out, std::string& readingFont) {
    std::ifstream in(path);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root["characters"].isArray()) {
        std::fprintf(stderr, "%s: not a course job file %s\n", path.c_str(), errors.c_str());
        return false;
    }
    readingFont = root["readingFont"].asString();
    for (const auto& j : root["characters"]) {
        Character c;
        // JsonCpp reads a missing member as null, which converts to 0 or an empty string, so an
        // absent field is not reported.
        c.index = j["index"].asInt();
        c.key = j["key"].asString();
        c.stem = j["stem"].asString();
        c.character = j["char"].asString();
        c.pinyin = j["pinyin"].asString();
        c.jyutping = j["jyutping"].asString();
        for (const auto& e : j["emoji"]) c.emoji.push_back(e.asUInt());
        for (const auto& w : j["words"]) c.words.push_back({w["word"].asString(), w["pinyin"].asString()});
        for (const auto& js : j["strokes"]) {
            Stroke s;
            for (const auto& v : js["outline"]) s.outline.push_back(v.asDouble());
            for (const auto& d : js["demo"])
                s.demo.push_back({d["direction"].asInt(), d["start_point"][0].asInt(),
                                  d["start_point"][1].asInt(), d["total_points"].asInt()});
            for (const auto& g : js["guides"])
                s.guides.push_back({g["angle"].asInt(), g["position"][0].asInt(), g["position"][1].asInt(),
                                    g["type"].asInt()});
            c.strokes.push_back(std::move(s));
        }
        out.push_back(std::move(c));
    }
    return true;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "lookalike" && argc == 4) return printLookalikes(argv[2], argv[3]) ? 0 : 1;
    // The counts include the program name: pictures needs a job and a resource folder (4), sheet
    // also an output file and at least one key (6).
    if ((mode != "pictures" && mode != "sheet") || argc < 4 || (mode == "sheet" && argc < 6)) {
        std::fprintf(stderr,
                     "usage: %s pictures JOB RESOURCES [THREADS] | sheet JOB RESOURCES OUT.png KEY...\n",
                     argv[0]);
        return 2;
    }
    std::vector<Character> chars;
    std::string readingFont;
    if (!readCourse(argv[2], chars, readingFont)) return 1;
    if (mode == "pictures") {
        // hardware_concurrency may return 0 when the count is unknown, hence the floor of one
        // thread.
        unsigned threads =
            argc > 4 ? unsigned(std::stoul(argv[4])) : std::max(1u, std::thread::hardware_concurrency());
        return renderAll(chars, readingFont, argv[3], threads) ? 0 : 1;
    }
    // These point into chars, which must not grow or be moved from while they are in use.
    std::vector<const Character*> picked;
    // The sheet follows the order of the arguments, and a repeated argument repeats its character.
    // Unknown keys are passed over as long as another one matches.
    for (int i = 5; i < argc; ++i) {
        for (const auto& c : chars)
            if (c.key == argv[i] || c.character == argv[i]) picked.push_back(&c);
    }
    if (picked.empty()) {
        std::fprintf(stderr, "sheet: none of the keys is in the course\n");
        return 1;
    }
    cairo_surface_t* s = drawContactSheet(picked, argv[3]);
    const bool ok = writeRgbaPng(s, argv[4]);
    cairo_surface_destroy(s);
    return ok ? 0 : 1;
}
