// The whole road at every window size the app is tried on: the tour completes, every screenshot is
// as large as the window, and its layout report shows each touch-taking control inside the window,
// none over another, and the writing sheet whole.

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
    explicit Box(const Json::Value& r)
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

    Json::Value report;
    {
        std::ifstream in(tour + "/layout.json");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string errors;
        ASSERT_TRUE(readJson(text, report, &errors)) << errors;
    }
    const Json::Value& screens = report["screens"];
    ASSERT_EQ(screens.size(), 14u);
    int sheets = 0;
    for (const Json::Value& screen : screens) {
        const std::string name = screen["screen"].asString();
        SCOPED_TRACE(name);
        EXPECT_EQ(screen["window"]["width"].asInt(), size.width);
        EXPECT_EQ(screen["window"]["height"].asInt(), size.height);
        RefPtr<Image> shot(Image::create());
        ASSERT_TRUE(shot->initWithImageFile(tour + "/" + name + ".png"));
        EXPECT_EQ(shot->getWidth(), size.width);
        EXPECT_EQ(shot->getHeight(), size.height);

        const Json::Value& controls = screen["controls"];
        for (Json::ArrayIndex i = 0; i < controls.size(); ++i) {
            const Box a(controls[i]["rect"]);
            EXPECT_TRUE(a.inside(size.width, size.height))
                << controls[i]["name"].asString() << " runs off the window";
            for (Json::ArrayIndex j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(a.overlaps(Box(controls[j]["rect"])))
                    << controls[i]["name"].asString() << " overlaps " << controls[j]["name"].asString();
        }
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
                                           WindowSize{1280, 720}, WindowSize{1366, 768},
                                           WindowSize{1920, 1080}, WindowSize{800, 600}, WindowSize{640, 480},
                                           WindowSize{768, 1024}, WindowSize{1080, 1920}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return nameOf(info.param); });

}  // namespace
