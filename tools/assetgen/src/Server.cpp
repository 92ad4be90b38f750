// The maker's server for local runs (written under server/, not Resources/): the version document and
// the app's store page read by the version check, the app center's banner, category and app lists, and
// the icons, banner pictures and store pages those lists name. Every address inside the documents is an
// absolute address on kBase, the default server setting of the build (scripts/serve serves there, and
// rewrites kBase to the address it is reached at when it runs elsewhere).

#include <string>
#include <vector>

#include "Assets.h"
#include "Fonts.h"

namespace assetgen {

namespace {

constexpr const char* kBase = "http://127.0.0.1:8765";
constexpr const char* kCenter = "tarvel/app_center";

// One of the maker's apps.
struct App {
    const char* id;  // file names and store page
    const char* title;
    const char* detail;
    const char* glyph;  // drawn on the icon
    uint32_t colour;
    const char* category;  // id of its category list
    bool featured;         // in the banner
    const char* slogan;    // banner line under the title
};

// Titles and details are shown in the app's font, a subset kept to the interface texts and the course
// characters: every character here is one of those (ServerDocumentsTest checks it).
const App kApps[] = {
    {"lianzi", "练字", "看着笔画一笔一笔写汉字", "练", 0xFF8A3D, "xuezi", true, "一笔一画，写好每个字"},
    {"zibaobao", "字宝宝", "听读音，看画学写字", "字", 0x3D9BEF, "xuezi", false, ""},
    {"huoche", "汉字火车", "坐上火车一起学汉字", "车", 0x8A63E6, "xuezi", false, ""},
    // Five in the first category: its list ends on a row with one app.
    {"bihua", "笔画宝宝", "看动画，学笔画", "笔", 0xE25C4B, "xuezi", false, ""},
    {"kanhua", "看画写字", "看一看，画一画，写一写", "画", 0xD98A1C, "xuezi", false, ""},
    {"erge", "唱儿歌", "和爸爸妈妈一起唱儿歌", "歌", 0x27A97A, "duyin", true, "唱儿歌，学说话"},
    {"duyin", "读音乐园", "听一听，说一说，学会读音", "ā", 0xFF6F9A, "duyin", true, "听一听，说一说"},
    {"shengmu", "声母歌", "唱着歌学声母", "b", 0x2EB6C4, "duyin", false, ""},
    {"shuzi", "数字王国", "从1数到100", "123", 0xF2A81D, "shuxue", true, "数一数，算一算"},
    {"shuyishu", "数一数", "数一数有几个小动物", "1+2", 0x4CA85A, "shuxue", false, ""},
    {"shizhong", "看时钟", "学会看钟，知道几点了", "钟", 0x5C7CFA, "shuxue", false, ""},
};

struct Category {
    const char* id;
    const char* title;
};
const Category kCategories[] = {{"xuezi", "学字"}, {"duyin", "读音"}, {"shuxue", "数学"}};

// Text as a JSON string (the texts here hold no control characters).
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + "\"";
}

std::string url(const std::string& path) {
    return std::string(kBase) + "/" + path;
}
std::string storePage(const App& app) {
    return "store/" + std::string(app.id) + ".html";
}
std::string iconPath(const App& app) {
    return std::string(kCenter) + "/icon/" + app.id + ".png";
}
std::string bannerPath(const App& app) {
    return std::string(kCenter) + "/banner/" + app.id + ".png";
}
std::string listPath(const Category& c) {
    return std::string(kCenter) + "/list/applist_" + c.id + ".json";
}

// One entry of an app list ("icon" only in the category lists).
std::string appEntry(const App& app, bool withIcon) {
    std::string e = "    {\"title\": " + jsonString(app.title) + ", \"detail\": " + jsonString(app.detail) +
                    ",\n     \"appid\": " + jsonString(std::string("org.lianzi.") + app.id);
    // Only the featured apps have a banner picture.
    if (app.featured) e += ", \"pic\": " + jsonString(url(bannerPath(app)));
    if (withIcon) e += ", \"icon\": " + jsonString(url(iconPath(app)));
    e += ",\n     \"url\": " + jsonString(url(storePage(app))) +
         ", \"url_android\": " + jsonString(url(storePage(app)) + "?from=android") + "}";
    return e;
}

std::string appList(const std::vector<const App*>& apps, bool withIcon) {
    std::string s = "{\n  \"app\": [\n";
    for (size_t i = 0; i < apps.size(); ++i)
        s += appEntry(*apps[i], withIcon) + (i + 1 < apps.size() ? ",\n" : "\n");
    return s + "  ]\n}\n";
}

// A store page in the shape the version check reads: the version ("版本号" then the next <li>)
// comes before the note on new features (the "pslide" paragraph after "新版特性"), since the page is
// read only up to the end of that paragraph.
std::string storeHtml(const App& app, const char* version, const char* note) {
    return std::string("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\"><title>") +
           app.title + " - 应用商店</title></head>\n<body>\n<div class=\"intro\">\n  <img src=\"" +
           url(iconPath(app)) + "\" alt=\"\">\n  <h1>" + app.title + "</h1>\n  <p>" + app.detail +
           "</p>\n  <ul class=\"details\">\n    <li>分类</li><li>教育</li>\n    <li>版本号</li><li>" +
           version +
           "</li>\n    <li>大小</li><li>12.6 M</li>\n  </ul>\n</div>\n<div class=\"news\">\n  "
           "<h3>新版特性</h3>\n"
           "  <p class=\"pslide\">" +
           note + "</p>\n</div>\n<p>本页面是本地测试用的应用商店页面。</p>\n</body>\n</html>\n";
}

void drawIcon(Canvas& c, const App& app, double x, double y, double size) {
    cairo_t* cr = c.cr();
    const Rgba colour = hex(app.colour);
    auto tile = [&](cairo_t* m) { roundedRect(m, x, y, size, size, size * 0.22); };
    softShadow(c, tile, size * 0.05, 0, size * 0.03, withAlpha(hex(0x1F3550), 0.35));
    roundedRect(cr, x, y, size, size, size * 0.22);
    setColour(cr, pal::white);
    cairo_fill(cr);
    const double b = size * 0.05;
    roundedRect(cr, x + b, y + b, size - 2 * b, size - 2 * b, size * 0.18);
    fillVertical(cr, y, y + size, shade(colour, 0.3), shade(colour, -0.1));
    roundedRect(cr, x + 2 * b, y + 2 * b, size - 4 * b, size * 0.34, size * 0.12);
    setColour(cr, withAlpha(pal::white, 0.22));
    cairo_fill(cr);
    TextStyle st;
    st.font = Font::Rounded;
    const int chars = int(std::string(app.glyph).size());
    st.size = size * (chars >= 3 ? 0.40 : 0.62);
    st.fill = pal::white;
    st.outline = shade(colour, -0.45);
    st.outlineWidth = size * 0.025;
    st.embolden = size * 0.02;
    drawText(c, st, app.glyph, x + size / 2, y + size * 0.52);
}

void makeIcons(Output& out) {
    // Shown at 2 x F in the app list's icon column (a quarter of a half-window row).
    for (const App& app : kApps) {
        Canvas c(120, 120);
        drawIcon(c, app, 6, 4, 108);
        out.png(c, iconPath(app));
    }
}

void makeBanners(Output& out) {
    // The banner page is banner height x 1280 / 600: the pictures fill it exactly.
    Random random(7);
    for (const App& app : kApps) {
        if (!app.featured) continue;
        Canvas c(1280, 600);
        cairo_t* cr = c.cr();
        const Rgba colour = hex(app.colour);
        cairo_rectangle(cr, 0, 0, 1280, 600);
        fillVertical(cr, 0, 600, shade(colour, 0.35), shade(colour, -0.15));
        // Soft bubbles and stars scattered from a fixed seed.
        for (int i = 0; i < 14; ++i) {
            circle(cr, random.range(0, 1280), random.range(0, 600), random.range(30, 110));
            setColour(cr, withAlpha(pal::white, random.range(0.06, 0.16)));
            cairo_fill(cr);
        }
        for (int i = 0; i < 10; ++i) {
            starPath(cr, random.range(40, 1240), random.range(30, 570), random.range(12, 26), 0.45, 5,
                     random.range(0, 1), 0.3);
            setColour(cr, withAlpha(pal::yellow, 0.85));
            cairo_fill(cr);
        }
        cloudPath(cr, -40, 470, 620, 170);
        setColour(cr, withAlpha(pal::white, 0.9));
        cairo_fill(cr);
        cloudPath(cr, 760, 500, 600, 140);
        setColour(cr, withAlpha(pal::white, 0.75));
        cairo_fill(cr);

        drawIcon(c, app, 800, 110, 340);

        TextStyle title;
        title.font = Font::Rounded;
        title.size = 150;
        title.fill = pal::white;
        title.outline = shade(colour, -0.5);
        title.outlineWidth = 7;
        title.embolden = 3;
        title.shadow = withAlpha(hex(0x1F3550), 0.4);
        title.shadowBlur = 10;
        title.shadowDy = 8;
        const double titleWidth = 150.0 * int(std::string(app.title).size() / 3);
        drawText(c, title, app.title, 90 + titleWidth / 2, 200);
        TextStyle slogan;
        slogan.font = Font::Rounded;
        slogan.size = 64;
        slogan.fill = shade(colour, -0.55);
        const double sloganWidth = 64.0 * int(std::string(app.slogan).size() / 3);
        drawText(c, slogan, app.slogan, 96 + sloganWidth / 2, 360);
        out.png(c, bannerPath(app));
    }
}

void makeDocuments(Output& out) {
    out.text("tarvel/qiaolumen/version.json",
             "{\n  \"url\": " + jsonString(url("store/lianzi.html")) + "\n}\n");

    std::vector<const App*> featured;
    for (const App& app : kApps)
        if (app.featured) featured.push_back(&app);
    out.text(std::string(kCenter) + "/applist_home.json", appList(featured, false));

    std::string sort = "{\n  \"list\": [\n";
    for (size_t i = 0; i < sizeof kCategories / sizeof kCategories[0]; ++i) {
        const Category& cat = kCategories[i];
        sort += "    {\"title\": " + jsonString(cat.title) + ", \"url\": " + jsonString(url(listPath(cat))) +
                "}" + (i + 1 < sizeof kCategories / sizeof kCategories[0] ? ",\n" : "\n");
        std::vector<const App*> apps;
        for (const App& app : kApps)
            if (std::string(app.category) == cat.id) apps.push_back(&app);
        out.text(listPath(cat), appList(apps, true));
    }
    out.text(std::string(kCenter) + "/applist_sort.json", sort + "  ]\n}\n");

    for (const App& app : kApps) {
        const bool self = std::string(app.id) == "lianzi";
        // The app's own page offers 2.1 against the installed 2.0, so a local run shows the update offer.
        out.text(storePage(app), storeHtml(app, self ? "2.1" : "1.0",
                                           self ? "可以听粤音了，笔画动画更快，练字记录可以按汉字查看！"
                                                : "这是第一个版本！"));
    }
    std::string index =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\"><title>lianzi local "
        "server</title></head>\n<body>\n<h1>lianzi: the maker's server, locally</h1>\n<ul>\n";
    for (const char* doc : {"tarvel/qiaolumen/version.json", "tarvel/app_center/applist_home.json",
                            "tarvel/app_center/applist_sort.json", "store/lianzi.html"})
        index += std::string("  <li><a href=\"/") + doc + "\">" + doc + "</a></li>\n";
    out.text("index.html", index + "</ul>\n</body>\n</html>\n");
}

}  // namespace

void makeServer(Output& out) {
    makeDocuments(out);
    makeIcons(out);
    makeBanners(out);
}

}  // namespace assetgen
