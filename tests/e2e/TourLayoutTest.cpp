// The whole road at every window size the app is tried on: the tour completes, every screenshot is
// as large as the window, and its layout report shows each touch-taking control inside the window,
// none over another, each at least 9 mm on the device the window stands for, the canvas filling
// nine tenths of the window or more, the grid's 25 characters in view, and the writing sheet whole.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Classes/common/JsonReader.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;
using namespace engine;
using lianzi::test::ProgramRun;
using lianzi::test::runProgram;

namespace {

struct WindowSize {
    int width, height;
};

std::string nameOf(const WindowSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A rectangle of the report: x, y (top-left origin), width and height in window pixels.
struct Box {
    double x0, y0, x1, y1;
    explicit Box(const JsonValue& r)
        : x0(r["x"].asDouble()),
          y0(r["y"].asDouble()),
          x1(r["x"].asDouble() + r["width"].asDouble()),
          y1(r["y"].asDouble() + r["height"].asDouble()) {}
    // Rounding of scaled rectangles may leave a hundredth of a pixel.
    bool inside(int width, int height) const {
        return x0 >= -0.01 && y0 >= -0.01 && x1 <= width + 0.01 && y1 <= height + 0.01;
    }
    bool overlaps(const Box& o) const {
        return std::min(x1, o.x1) - std::max(x0, o.x0) > 0.5 && std::min(y1, o.y1) - std::max(y0, o.y0) > 0.5;
    }
};

class TourLayoutTest : public lianzi::test::ProgramTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    void TearDown() override {
        // Kept for a look when the test failed.
        if (HasFailure()) folder.keep();
    }
};

TEST_P(TourLayoutTest, EveryControlInsideTheWindowNoneOverlappingAndTheSheetWhole) {
    const WindowSize size = GetParam();
    const std::string tour = root + "/tour";
    const ProgramRun run =
        runProgram({"--headless", "--size", nameOf(size), "--data-dir", data, "--cache-dir", cache, "--tour",
                    tour, "--server", "http://127.0.0.1:1"},
                   root + "/output.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    JsonValue report;
    {
        std::ifstream in(tour + "/layout.json");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string errors;
        ASSERT_TRUE(readJson(text, report, &errors)) << errors;
    }
    const JsonValue screens = report["screens"];
    ASSERT_EQ(screens.size(), 17u);
    EXPECT_EQ(screens[14]["screen"].asString(), "15-settings");
    EXPECT_EQ(screens[15]["screen"].asString(), "16-gate");
    EXPECT_EQ(screens[16]["screen"].asString(), "17-app-center");
    int sheets = 0;
    for (const JsonValue& screen : screens) {
        const std::string name = screen["screen"].asString();
        SCOPED_TRACE(name);
        EXPECT_EQ(screen["window"]["width"].asInt(), size.width);
        EXPECT_EQ(screen["window"]["height"].asInt(), size.height);
        RefPtr<Image> shot(Image::create());
        ASSERT_TRUE(shot->initWithImageFile(tour + "/" + name + ".png"));
        EXPECT_EQ(shot->getWidth(), size.width);
        EXPECT_EQ(shot->getHeight(), size.height);

        const Box canvas(screen["canvas"]);
        EXPECT_GE((canvas.x1 - canvas.x0) * (canvas.y1 - canvas.y0), 0.9 * size.width * size.height)
            << "the canvas fills less than nine tenths of the window";
        // A target's shortest side on the device, less half a pixel of rounding.
        const double target = 9.0 * screen["device"]["pixelsPerMm"].asDouble() - 0.5;
        const JsonValue controls = screen["controls"];
        int wholeCharacters = 0;
        for (size_t i = 0; i < controls.size(); ++i) {
            const Box a(controls[i]["rect"]);
            const std::string title = controls[i]["name"].asString();
            EXPECT_TRUE(a.inside(size.width, size.height)) << title << " runs off the window";
            if (!controls[i]["cut"].asBool()) {
                EXPECT_GE(std::min(a.x1 - a.x0, a.y1 - a.y0), target) << title << " is smaller than 9 mm";
                if (title.rfind("character ", 0) == 0) ++wholeCharacters;
            }
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(a.overlaps(Box(controls[j]["rect"])))
                    << controls[i]["name"].asString() << " overlaps " << controls[j]["name"].asString();
        }
        if (name == "02-grid") EXPECT_GE(wholeCharacters, 25) << "the grid's page is not whole in view";
        if (screen.isMember("sheet")) {
            ++sheets;
            EXPECT_TRUE(Box(screen["sheet"]).inside(size.width, size.height)) << "the writing sheet is cut";
        }
    }
    // The menu has its row of buttons, the lesson its buttons and pad.
    EXPECT_GE(screens[0]["controls"].size(), 3u);
    EXPECT_GE(screens[2]["controls"].size(), 12u);
    // The lesson's eight screens and the writing sheet.
    EXPECT_GE(sheets, 9);
}

INSTANTIATE_TEST_SUITE_P(Windows, TourLayoutTest,
                         ::testing::Values(WindowSize{2048, 1536}, WindowSize{1024, 768},
                                           WindowSize{1296, 972}, WindowSize{1067, 800},
                                           WindowSize{1366, 1024}, WindowSize{1280, 720},
                                           WindowSize{1366, 768}, WindowSize{1920, 1080},
                                           WindowSize{2560, 1080}, WindowSize{800, 600}, WindowSize{640, 480},
                                           WindowSize{768, 1024}, WindowSize{800, 1280},
                                           WindowSize{1080, 1920}, WindowSize{390, 844},
                                           WindowSize{844, 390}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return nameOf(info.param); });

}  // namespace
