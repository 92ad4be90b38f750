// coursegen-render: draws the course pictures from the job file written by gen.js.
//   coursegen-render pictures JOB RESOURCES [THREADS]   every character's model, chart, thumbnail, illustration
//   coursegen-render sheet JOB RESOURCES OUT.png KEY...  review sheet of the named characters (not shipped)
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "Course.h"
#include "Fonts.h"
#include "Palette.h"
#include "Pictures.h"

namespace {

const char* kTextFont = "/usr/share/fonts/truetype/arphic/ukai.ttc";
const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// Palette sizes: enough for the antialiased edges of each kind of picture.
constexpr int kModelColours = 8;
constexpr int kChartColours = 24;
constexpr int kThumbColours = 64;
constexpr int kIllustrationColours = 128;

bool save(cairo_surface_t* s, const std::string& path, int colours) {
  const bool ok = writePalettePng(s, path, colours);
  cairo_surface_destroy(s);
  return ok;
}

bool renderAll(const std::vector<Character>& chars, const std::string& res, unsigned threads) {
  const std::string base = res + "/data/qiaolumen/";
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  auto work = [&]() {
    Fonts fonts(kTextFont, kEmojiFont);
    if (!fonts.ok()) {
      ok = false;
      return;
    }
    for (size_t i = next++; i < chars.size(); i = next++) {
      const Character& c = chars[i];
      bool done = save(drawModel(c), base + "letter/" + c.stem + "@2x~ipad.png", kModelColours);
      done &= save(drawChart(c, fonts), base + "letter/letter_stroke_" + c.key + "@2x~ipad.png", kChartColours);
      done &= save(drawThumb(c), base + "letter_thumb/L_" + c.key + "@2x~ipad.png", kThumbColours);
      done &= save(drawIllustration(c, fonts), base + "letter_image/element_" + c.stem + "@2x~ipad.png",
                   kIllustrationColours);
      if (!done) ok = false;
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  return ok;
}

}  // namespace

bool readCourse(const std::string& path, std::vector<Character>& out) {
  std::ifstream in(path);
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root["characters"].isArray()) {
    std::fprintf(stderr, "%s: not a course job file %s\n", path.c_str(), errors.c_str());
    return false;
  }
  for (const auto& j : root["characters"]) {
    Character c;
    c.index = j["index"].asInt();
    c.key = j["key"].asString();
    c.stem = j["stem"].asString();
    c.character = j["char"].asString();
    c.pinyin = j["pinyin"].asString();
    c.jyutping = j["jyutping"].asString();
    for (const auto& e : j["emoji"]) c.emoji.push_back(e.asUInt());
    for (const auto& js : j["strokes"]) {
      Stroke s;
      for (const auto& v : js["outline"]) s.outline.push_back(v.asDouble());
      for (const auto& d : js["demo"])
        s.demo.push_back({d["direction"].asInt(), d["start_point"][0].asInt(), d["start_point"][1].asInt(),
                          d["total_points"].asInt()});
      for (const auto& g : js["guides"])
        s.guides.push_back({g["angle"].asInt(), g["position"][0].asInt(), g["position"][1].asInt(), g["type"].asInt()});
      c.strokes.push_back(std::move(s));
    }
    out.push_back(std::move(c));
  }
  return true;
}

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode != "pictures" && mode != "sheet") || argc < 4 || (mode == "sheet" && argc < 6)) {
    std::fprintf(stderr, "usage: %s pictures JOB RESOURCES [THREADS] | sheet JOB RESOURCES OUT.png KEY...\n", argv[0]);
    return 2;
  }
  std::vector<Character> chars;
  if (!readCourse(argv[2], chars)) return 1;
  if (mode == "pictures") {
    unsigned threads = argc > 4 ? unsigned(std::stoul(argv[4])) : std::max(1u, std::thread::hardware_concurrency());
    return renderAll(chars, argv[3], threads) ? 0 : 1;
  }
  std::vector<const Character*> picked;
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
