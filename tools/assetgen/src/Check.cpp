// Checks a Resources folder against what the app and the course pictures rely on: every interface file
// is there, the pictures the layout depends on have their agreed sizes, scale-9 pictures are larger than
// their caps, and both station files list 25 stations inside their page, the small page's at half the
// large page's coordinates.

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Assets.h"

namespace assetgen {

namespace {

// 0 by 0 means that no PNG header could be read.
struct Size {
    int w = 0, h = 0;
};

// Reads only the first 24 bytes and decodes no pixels. A missing file, one shorter than that, or
// one without the expected marks gives 0 by 0, which the callers' size checks then reject.
Size pngSize(const std::string& path) {
    // Width and height are the first fields of the IHDR chunk, right after the 8-byte signature.
    std::ifstream f(path, std::ios::binary);
    unsigned char b[24] = {};
    if (!f.read(reinterpret_cast<char*>(b), sizeof b)) return {};
    if (b[0] != 0x89 || b[1] != 'P' || b[12] != 'I' || b[13] != 'H') return {};
    // PNG stores numbers with the highest byte first: the bytes 00 00 08 00 give 8 << 8 = 2048.
    // Width starts at byte 16 and height at byte 20, after the signature, the chunk length and the
    // chunk type.
    auto be = [&](int i) { return (b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]; };
    return {be(16), be(20)};
}

// A plain text scan, not a JSON parser. It relies on each "x" standing before its "y" and on both
// values being quoted: "x":"200","y":"300" gives (200, 300). ok turns false when the word "points"
// is absent, as with a missing file, or when an "x" has no value or "y" after it. The number of
// stations is left to the caller.
std::vector<std::pair<int, int>> stations(const std::string& path, bool& ok) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    const std::string text = s.str();
    std::vector<std::pair<int, int>> out;
    ok = text.find("\"points\"") != std::string::npos;
    for (size_t pos = text.find("\"x\""); pos != std::string::npos; pos = text.find("\"x\"", pos + 1)) {
        const size_t xq = text.find('"', text.find(':', pos) + 1);
        const size_t yk = text.find("\"y\"", pos);
        if (xq == std::string::npos || yk == std::string::npos) {
            ok = false;
            break;
        }
        // The first quote after the colon opens the value, and atoi stops at the closing one. Text
        // that is not a number gives 0, which fails the page margins checked later.
        const size_t yq = text.find('"', text.find(':', yk) + 1);
        out.push_back({std::atoi(text.c_str() + xq + 1), std::atoi(text.c_str() + yq + 1)});
    }
    return out;
}

}  // namespace

int checkResources(const std::string& root) {
    int passed = 0, failed = 0;
    // Nothing stops at a failure, so one run reports every problem. Passes are only counted.
    auto expect = [&](bool cond, const std::string& what) {
        if (cond) {
            ++passed;
        } else {
            ++failed;
            std::cout << "FAIL " << what << "\n";
        }
    };
    const std::string c = "data/qiaolumen/common/";
    struct Expect {
        std::string path;
        int w, h;  // 0: any size
        int cap;   // scale-9 cap on each side, 0 when not stretched
    };
    std::vector<Expect> pictures = {
        {"ui/common/main_bg.png", 2048, 1536, 0},
        {"ui/common/GK_beijing.png", 2048, 1536, 0},
        {"ui/common/alert_bg.png", 0, 0, 12},
        {"ui/common/cover_defult.png", 0, 0, 0},
        {"ui/common/page_dot_sel.png", 0, 0, 0},
        {"ui/common/page_dot_unsel.png", 0, 0, 0},
        {"ui/common/player_reopen.png", 0, 0, 0},
        {"ui/common/player_reopen_h.png", 0, 0, 0},
        {"ui/common/qiqiu.png", 0, 0, 0},
        {"ui/logo_qiaolumen.png", 0, 0, 0},
        {"ui/ipad/mainmenu/FM_btn_kaishi.png", 0, 0, 18},
        {"ui/ipad/mainmenu/FM_btn_kaishi_sel.png", 0, 0, 18},
        {"ui/iphone/mainmenu/FM_btn_kaishi.png", 0, 0, 18},
        {"ui/iphone/mainmenu/FM_btn_kaishi_sel.png", 0, 0, 18},
        {c + "btn_bg.png", 0, 0, 18},
        {c + "btn_bg_d.png", 0, 0, 18},
        {c + "confirmBackBtn@2x~ipad.png", 0, 0, 18},
        {c + "confirmBackBtn_d@2x~ipad.png", 0, 0, 18},
        {c + "writing_sheet_bg@2x~ipad.png", 1200, 1200, 0},
        {c + "letter_image_bg.png", 680, 680, 0},
        {c + "writing_guide_point_start@2x~ipad.png", 80, 80, 0},
        {c + "writing_guide_point_middle@2x~ipad.png", 80, 80, 0},
        {c + "writing_guide_point_end@2x~ipad.png", 80, 80, 0},
        {c + "writing_guide_point_animating@2x~ipad.png", 80, 80, 0},
        {"ui/navibar/bg.png", 0, 0, 0},
        {"ui/navibar/back.png", 0, 0, 0},
        {"ui/navibar/back_d.png", 0, 0, 0},
        {"ui/loadanimate/loading_bg.png", 0, 0, 12},
        {"ui/ipad/GK_line.png", 2048, 1536, 0},
        {"ui/iphone/GK_line.png", 1024, 768, 0},
        {"ui/particle_sparkle.png", 0, 0, 0},
    };
    // The pressed picture has _d before the @ suffix, or at the end when there is none:
    // nextBtn@2x~ipad gives nextBtn_d@2x~ipad, and btn_retry gives btn_retry_d.
    for (const char* base : {"btn_retry", "historyBtn@2x~ipad", "nextBtn@2x~ipad", "preBtn@2x~ipad",
                             "practiceCloseBtn@2x~ipad"}) {
        std::string b = base;
        const size_t at = b.find('@');
        const std::string pressed =
            at == std::string::npos ? b + "_d" : b.substr(0, at) + "_d" + b.substr(at);
        pictures.push_back({c + b + ".png", 0, 0, 0});
        pictures.push_back({c + pressed + ".png", 0, 0, 0});
    }
    pictures.push_back({c + "practiceBtn-03@2x~ipad.png", 0, 0, 0});
    pictures.push_back({c + "practiceBtn-03-s2@2x~ipad.png", 0, 0, 0});
    // Each n adds two number buttons, one figure and one firework, for example btn_number_1_2 and
    // btn_number_1_3.
    for (int n = 1; n <= 3; ++n) {
        for (int s = 2; s <= 3; ++s) {
            pictures.push_back(
                {c + "btn_number_" + std::to_string(n) + "_" + std::to_string(s) + "@2x~ipad.png", 0, 0, 0});
        }
        pictures.push_back(
            {c + "animate/Animation_element_objectB" + std::to_string(n) + "@2x~ipad.png", 0, 0, 0});
        pictures.push_back(
            {c + "animate/Animation_element_fireworks" + std::to_string(n) + "@2x~ipad.png", 0, 0, 0});
    }
    for (const char* colour : {"Blue", "White"}) {
        for (const char* state : {"up", "down"}) {
            pictures.push_back({c + "historyBubble" + colour + "_" + state + "@2x~ipad.png", 0, 0, 0});
        }
    }
    // The frames are numbered 0 to 67 without leading zeros.
    for (int i = 0; i < 68; ++i)
        pictures.push_back({"ui/loadanimate/loading_animate" + std::to_string(i) + ".png", 0, 0, 0});
    for (const char* dir : {"ui/ipad/", "ui/iphone/"}) {
        pictures.push_back({std::string(dir) + "GK_stage_finish.png", 160, 160, 0});
        pictures.push_back({std::string(dir) + "GK_stage_playing.png", 160, 160, 0});
    }
    // Each entry gets one to three checks: always that it is a PNG, then the exact size and the
    // cap only where the table gives them. A missing file counts as 0 by 0 and so fails each check
    // that applies to it.
    for (const Expect& e : pictures) {
        const Size s = pngSize(root + "/" + e.path);
        expect(s.w > 0 && s.h > 0, e.path + " is a PNG");
        if (e.w)
            expect(s.w == e.w && s.h == e.h,
                   e.path + " is " + std::to_string(e.w) + "x" + std::to_string(e.h));
        // The caps take their width from both sides and something must remain between them to
        // stretch: a cap of 18 needs at least 37 pixels each way, a cap of 12 at least 25.
        if (e.cap) expect(s.w > 2 * e.cap && s.h > 2 * e.cap, e.path + " is larger than its scale-9 caps");
    }
    // Both bubbles of a colour are drawn over each other: the same size.
    expect(pngSize(root + "/" + c + "historyBubbleBlue_up@2x~ipad.png").w ==
               pngSize(root + "/" + c + "historyBubbleWhite_down@2x~ipad.png").w,
           "bubbles share one size");

    bool okLarge = false, okSmall = false;
    const auto large = stations(root + "/ui/ipad/line_point.json", okLarge);
    const auto small = stations(root + "/ui/iphone/line_point.json", okSmall);
    expect(okLarge && large.size() == 25, "ui/ipad/line_point.json lists 25 stations");
    expect(okSmall && small.size() == 25, "ui/iphone/line_point.json lists 25 stations");
    // Loops over the stations actually read. A short list gets fewer checks here, but the count
    // above has already failed it.
    for (size_t i = 0; i < large.size(); ++i) {
        const auto [x, y] = large[i];
        // 80 is half of the 160 px item centred on the station, so x may run from 80 to 1968 and y
        // from 80 to 1456.
        expect(x >= 80 && x <= 2048 - 80 && y >= 80 && y <= 1536 - 80,
               "station " + std::to_string(i) + " leaves room for a 160 px item on the large page");
        if (i < small.size()) {
            // The small value is doubled instead of halving the large one, so integer division
            // cannot hide a difference: (100, 150) matches only (200, 300), and an odd large
            // coordinate always fails.
            expect(small[i].first * 2 == x && small[i].second * 2 == y,
                   "small station " + std::to_string(i) + " is half the large one");
        }
        // Taking only j below i compares each pair once. Squared distances avoid a root: dx 100
        // and dy 130 give 26900, above the limit of 25600, while dx 100 and dy 120 give 24400 and
        // fail.
        for (size_t j = 0; j < i; ++j) {
            const int dx = x - large[j].first, dy = y - large[j].second;
            expect(dx * dx + dy * dy >= 160 * 160,
                   "stations " + std::to_string(j) + " and " + std::to_string(i) + " are an item apart");
        }
    }
    // The upright and the wide page: 25 stations, each pad whole on its page and apart from the others.
    for (const auto& [file, picture] :
         {std::pair<std::string, std::string>{"ui/ipad/line_point_portrait.json",
                                              "ui/ipad/GK_line_portrait.png"},
          {"ui/ipad/line_point_wide.json", "ui/ipad/GK_line_wide.png"}}) {
        bool ok = false;
        const auto points = stations(root + "/" + file, ok);
        // The page size comes from the picture itself, so a redrawn page moves the limits with it.
        // If the picture is missing the size is 0 by 0 and every station fails.
        const Size page = pngSize(root + "/" + picture);
        expect(ok && points.size() == 25, file + " lists 25 stations");
        for (size_t i = 0; i < points.size(); ++i) {
            const auto [x, y] = points[i];
            // 84 is half of the 168 px pad, the same width the distance check below uses. The two
            // must change together.
            expect(x >= 84 && x <= page.w - 84 && y >= 84 && y <= page.h - 84,
                   file + " station " + std::to_string(i) + " has its whole pad on the page");
            for (size_t j = 0; j < i; ++j) {
                const int dx = x - points[j].first, dy = y - points[j].second;
                expect(dx * dx + dy * dy >= 168 * 168, file + " stations " + std::to_string(j) + " and " +
                                                           std::to_string(i) + " are a pad apart");
            }
        }
    }
    for (const char* f : {"data/qiaolumen/sound/se_button.wav", "data/qiaolumen/sound/se_correct.wav",
                          "data/qiaolumen/sound/se_correct_stroke.wav", "data/qiaolumen/sound/se_wrong.wav",
                          "sound/btn.mp3", "sound/bg.mp3", "ui/main_bg_effect2.plist"}) {
        // Opening at the end makes tellg the file's size, so an empty file fails as well as a
        // missing one. The contents are not examined.
        std::ifstream in(root + "/" + f, std::ios::binary | std::ios::ate);
        expect(in && in.tellg() > 0, std::string(f) + " is there");
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace assetgen
