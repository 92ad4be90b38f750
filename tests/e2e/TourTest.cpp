// The whole road end to end: the desktop program runs its headless tour from an empty data folder
// as a child would (menu, grid, a character written three times, the writing sheet, the records
// browser in both groupings, back to the menu). Checked from outside: the exit status, every
// screenshot, the saved writing, the database row the app wrote, and the browser's grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/common/DateUtil.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "engine/render/Image.h"
#include "engine/render/PngFile.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;
using namespace engine;
using lianzi::test::ProgramRun;
using lianzi::test::readWholeFile;
using lianzi::test::runProgram;

namespace {

constexpr const char* kPackage = "org.lianzi.app";  // the desktop host's package name
constexpr int kWidth = 1024, kHeight = 768;

// "key value" lines of the tour's summary.
std::map<std::string, std::string> readSummary(const std::string& path) {
    std::map<std::string, std::string> facts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.rfind(' ');
        if (space != std::string::npos) facts[line.substr(0, space)] = line.substr(space + 1);
    }
    return facts;
}

// A value as XML property-list text (strings, integers and reals are all that course data holds).
void writePlistValue(std::ostream& out, const Value& v) {
    switch (v.getType()) {
        case Value::Type::Map:
            out << "<dict>";
            for (const auto& [key, member] : v.asValueMap()) {
                out << "<key>" << key << "</key>";
                writePlistValue(out, member);
            }
            out << "</dict>";
            break;
        case Value::Type::Vector:
            out << "<array>";
            for (const Value& member : v.asValueVector()) writePlistValue(out, member);
            out << "</array>";
            break;
        case Value::Type::Integer:
        case Value::Type::Bool:
            out << "<integer>" << v.asInt() << "</integer>";
            break;
        default:
            out << "<string>" << v.asString() << "</string>";
    }
}

// A course folder with these characters of the shipped course, in this order, in its stroke-data
// list and nothing else: their pictures and sounds come from Resources/.
void writeCourseFolder(const std::string& dir, const std::vector<std::string>& keys) {
    FileUtils::getInstance()->setSearchPaths({LIANZI_RESOURCES_DIR});
    const ValueMap shipped =
        FileUtils::getInstance()->getValueMapFromFile("data/qiaolumen/LetterStructure~ipad.plist");
    fs::create_directories(dir + "/data/qiaolumen");
    std::ofstream out(dir + "/data/qiaolumen/LetterStructure~ipad.plist");
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (const std::string& key : keys) {
        out << "<key>" << key << "</key>";
        writePlistValue(out, shipped.at(key));
    }
    out << "</dict></plist>\n";
}

// Ink red: the child's writing.
int redPixels(const Image& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color4B c = image.getPixel(x, y);
            n += c.r > 200 && c.g < 80 && c.b < 80;
        }
    return n;
}

class TourTest : public lianzi::test::ProgramTest {
protected:
    void TearDown() override {
        // No director runs here to drain the release pool, so the test does.
        ::detail::resetSharedDBZihistory();
        AutoreleasePool::getInstance().clear();
        Host::setInstance(nullptr);
    }
    std::vector<std::string> tourArgs() const {
        // The maker's server is an address that refuses at once: the run needs no network.
        return {"--headless",
                "--size",
                std::to_string(kWidth) + "x" + std::to_string(kHeight),
                "--data-dir",
                data,
                "--cache-dir",
                cache,
                "--tour",
                tour,
                "--server",
                "http://127.0.0.1:1"};
    }
    const std::string tour = root + "/tour";
};

TEST_F(TourTest, WholeRoadFromAnEmptyDataFolder) {
    const ProgramRun run = runProgram(tourArgs(), root + "/output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("tour: the whole road completed"), std::string::npos);

    const char* shots[] = {"01-menu.png",
                           "02-grid.png",
                           "03-lesson.png",
                           "04-demonstration.png",
                           "05-writing1.png",
                           "06-reward1.png",
                           "07-writing2.png",
                           "08-reward2.png",
                           "09-writing3.png",
                           "10-reward3.png",
                           "11-sheet.png",
                           "12-records-by-date.png",
                           "13-records-by-character.png",
                           "14-menu.png",
                           "15-settings.png",
                           "16-gate.png",
                           "17-app-center.png"};
    for (const char* name : shots) {
        SCOPED_TRACE(name);
        RefPtr<Image> image(Image::create());
        ASSERT_TRUE(image->initWithImageFile(tour + "/" + name));
        EXPECT_EQ(image->getWidth(), kWidth);
        EXPECT_EQ(image->getHeight(), kHeight);
    }

    // One saved writing: a window-sized PNG in the app's folder, with the child's red ink on it.
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(data + "/" + kPackage))
        if (entry.path().filename().string().rfind("history_", 0) == 0) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    RefPtr<Image> writing(Image::create());
    ASSERT_TRUE(writing->initWithImageFile(saved[0].string()));
    EXPECT_EQ(writing->getWidth(), kWidth);
    EXPECT_EQ(writing->getHeight(), kHeight);
    EXPECT_GT(redPixels(*writing, 0, 0, kWidth, kHeight), 2000);

    // One record row, read back through the app's own store on the same folder.
    auto host = std::make_unique<RecordingHost>();
    host->setString("getDownloadPath", data);
    host->setString("getPackege", kPackage);
    Host::setInstance(std::move(host));
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    Array* days = store->getAllDate();
    ASSERT_EQ(days->count(), 1u);
    Array* records = store->getAllItemByDate(days->at<PicInfo>(0)->date);
    ASSERT_EQ(records->count(), 1u);
    const std::map<std::string, std::string> facts = readSummary(tour + "/tour.txt");
    auto* record = records->at<PicInfo>(0);
    EXPECT_EQ(record->keyZi, facts.at("character"));
    EXPECT_EQ(fs::path(record->ziHistory), saved[0]);
    EXPECT_FALSE(record->thumb.empty());
    EXPECT_EQ(store->getAllZi()->count(), 1u);

    // The browser showed that one writing, in both groupings.
    EXPECT_EQ(facts.at("browser pictures"), "1");
    EXPECT_EQ(facts.at("browser characters"), "1");
    RefPtr<Image> browser(Image::create());
    ASSERT_TRUE(browser->initWithImageFile(tour + "/12-records-by-date.png"));
    // Ink in the first picture of the grid (left quarter, under the bubbles), none further right.
    EXPECT_GT(redPixels(*browser, 0, kHeight / 3, kWidth / 4, kHeight), 300);
    EXPECT_EQ(redPixels(*browser, kWidth / 4 + 20, kHeight / 3, kWidth, kHeight), 0);
}

// The clock was set back after a writing: its record carries a later day and moment than the one
// the tour writes. The tour still checks, and the browser still opens on, the writing just saved.
TEST_F(TourTest, AfterTheClockWasSetBackTheTourChecksTheWritingItJustSaved) {
    auto host = std::make_unique<RecordingHost>();
    host->setString("getDownloadPath", data);
    host->setString("getPackege", kPackage);
    Host::setInstance(std::move(host));
    const std::string earlier = data + "/" + kPackage + "/history_yi1_cn_2099-1-1-9-0-0-1.png";
    ImageData pixels;
    pixels.width = pixels.height = 4;
    pixels.rgba.assign(4 * 4 * 4, 0x80);
    fs::create_directories(data + "/" + kPackage);
    ASSERT_TRUE(writePngFile(pixels, earlier));
    ::detail::setWallClock([] {
        timeval tv{};
        tv.tv_sec = 4070941200;  // 2099-01-01
        return tv;
    });
    PicInfo* old = PicInfo::create();
    old->keyZi = "yi1_cn";
    old->ziHistory = earlier;
    ASSERT_TRUE(DBZihistory::sharedDBZihistory()->addItem(old));
    ::detail::setWallClock(nullptr);
    ::detail::resetSharedDBZihistory();

    const ProgramRun run = runProgram(tourArgs(), root + "/output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(data + "/" + kPackage))
        if (entry.path().filename().string().rfind("history_", 0) == 0 && entry.path() != earlier)
            saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(readWholeFile(tour + "/writing.png"), readWholeFile(saved[0].string()));
    EXPECT_EQ(readSummary(tour + "/tour.txt").at("records today"), "1");
}

// A course folder given with --course is the course: the grid's first character is the folder's
// first; a folder without a course leaves the shipped one in place, with a message.
TEST_F(TourTest, TakesTheCourseFromACourseFolder) {
    writeCourseFolder(root + "/course", {"ren2_cn", "kou3_cn"});
    std::vector<std::string> args = tourArgs();
    args.insert(args.end(), {"--course", root + "/course"});
    ProgramRun run = runProgram(args, root + "/output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("lianzi: course from " + root + "/course"), std::string::npos) << run.output;
    EXPECT_EQ(readSummary(tour + "/tour.txt").at("character"), "ren2_cn");

    fs::remove_all(tour);
    fs::remove_all(data);
    args.back() = root + "/no-course";
    run = runProgram(args, root + "/output.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(root + "/no-course holds no course"), std::string::npos) << run.output;
    EXPECT_EQ(readSummary(tour + "/tour.txt").at("character"), "yi1_cn");
}

TEST_F(TourTest, StopsWithAClearMessageAtTheFirstStepThatFails) {
    // Without the app's pictures and course the menu still comes up, but the grid has nothing to
    // open.
    fs::create_directories(root + "/no-resources");
    const ProgramRun run =
        runProgram(tourArgs(), root + "/output.txt", {"LIANZI_RESOURCES=" + root + "/no-resources"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("tour: FAILED at step \"lesson\": the grid shows no first character"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(tour + "/01-menu.png"));
    EXPECT_TRUE(fs::exists(tour + "/02-grid.png"));
    EXPECT_FALSE(fs::exists(tour + "/03-lesson.png"));
}

// A name longer than the file system allows made std::filesystem throw, and the program abort.
TEST_F(TourTest, FolderNamesTooLongForTheFileSystemEndWithAMessageNotAnAbort) {
    const std::string tooLong(300, 'n');
    std::vector<std::string> args = tourArgs();
    args[std::find(args.begin(), args.end(), "--tour") - args.begin() + 1] = root + "/" + tooLong + "/tour";
    const ProgramRun badTour = runProgram(args, root + "/output.txt");
    EXPECT_EQ(badTour.status, 1) << badTour.output;
    EXPECT_NE(badTour.output.find("tour: FAILED at step \"start\""), std::string::npos) << badTour.output;

    args = {"--headless", "--data-dir",         data,           "--cache-dir",     cache,
            "--server",   "http://127.0.0.1:1", "--screenshot", root + "/shot.png"};
    const ProgramRun badResources =
        runProgram(args, root + "/output2.txt", {"LIANZI_RESOURCES=" + root + "/" + tooLong + "/res"});
    EXPECT_EQ(badResources.status, 0) << badResources.output;
    EXPECT_NE(badResources.output.find("resources folder"), std::string::npos) << badResources.output;
}

}  // namespace
