// What the child made and what belongs to the user survive the ways a desktop run ends or is
// started: killed or told to quit in the middle of saving the third writing, a second copy on the
// same data folder, relative folder flags, a cache root that holds the user's own files. Checked
// from outside, on the program itself, as TourTest does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Classes/model/DBUtil.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "tests/e2e/ProgramRun.h"

namespace fs = std::filesystem;
using namespace engine;
using lianzi::test::Program;
using lianzi::test::readWholeFile;

namespace {

constexpr const char* kPackage = "org.lianzi.app";

class DataSafetyTest : public lianzi::test::ProgramTest {
protected:
    void TearDown() override {
        // No director runs here to drain the release pool, so the test does.
        AutoreleasePool::getInstance().clear();
    }
    std::vector<std::string> tourArgs(const std::string& size = "1024x768") const {
        return {"--headless", "--size",       size,       "--data-dir",        data, "--cache-dir", cache,
                "--tour",     root + "/tour", "--server", "http://127.0.0.1:1"};
    }
    // A start of the program that draws a few frames and leaves.
    int startBriefly() {
        Program run({"--headless", "--data-dir", data, "--cache-dir", cache, "--screenshot",
                     root + "/shot.png", "--frames", "3", "--server", "http://127.0.0.1:1"},
                    root + "/brief.txt");
        const int status = run.wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // ziHistory of every record, as the file holds them.
    std::vector<std::string> recordedPictures() {
        std::vector<std::string> paths;
        if (!fs::exists(appFolder + "/table_zi.db")) return paths;
        DBUtil db;
        db.openDBWithPath(appFolder + "/table_zi.db");
        for (const DBRow& row : db.searchData("select ziHistory from table_zi order by rowid"))
            paths.push_back(row.at("ziHistory"));
        return paths;
    }
    // Names in the app's folder that begin with "history_".
    std::set<std::string> pictureFiles() {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(appFolder, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("history_", 0) == 0) names.insert(appFolder + "/" + name);
        }
        return names;
    }
    // Every record's picture is there and decodes; nothing else named history_ is.
    void expectEveryRecordWholeAndNoStrays() {
        const std::vector<std::string> records = recordedPictures();
        std::set<std::string> files = pictureFiles();
        for (const std::string& path : records) {
            SCOPED_TRACE(path);
            EXPECT_EQ(files.erase(path), 1u) << "a record without its picture";
            Image* image = Image::create();
            EXPECT_TRUE(image->initWithImageFile(path));
            EXPECT_GT(image->getWidth(), 0);
        }
        for (const std::string& stray : files) ADD_FAILURE() << "left behind: " << stray;
    }

    const std::string appFolder = data + "/" + kPackage;
};

// Killed at random moments while the third writing is being saved (read back, encoded, recorded),
// then started again: every record's picture is whole, and no picture without a record, nor a
// temporary picture, stays.
TEST_F(DataSafetyTest, KilledWhileSavingTheThirdWritingLeavesOnlyWholeRecordedPictures) {
    // How long a save takes here, from its start to its record (it depends on the machine's load).
    double saveSeconds = 0;
    {
        Program tour(tourArgs(), root + "/tour.txt");
        ASSERT_TRUE(tour.waitForOutput("saveWordToPic: saving")) << tour.output();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(tour.waitForOutput("saveWordToPic: recorded")) << tour.output();
        saveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        tour.wait();
    }
    expectEveryRecordWholeAndNoStrays();
    // Kills spread from the save's first frames to just after its record.
    std::mt19937 random(15);
    int interrupted = 0;
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const size_t before = recordedPictures().size();
        Program tour(tourArgs(), root + "/tour.txt");
        ASSERT_TRUE(tour.started());
        ASSERT_TRUE(tour.waitForOutput("saveWordToPic: saving")) << tour.output();
        const double at =
            saveSeconds * (1.2 * round / (kRounds - 1)) * (0.9 + 0.2 * (random() % 100) / 100.0);
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        tour.signal(SIGKILL);
        tour.wait();
        interrupted += tour.output().find("saveWordToPic: recorded") == std::string::npos;
        EXPECT_EQ(startBriefly(), 0) << readWholeFile(root + "/brief.txt");
        expectEveryRecordWholeAndNoStrays();
        EXPECT_LE(recordedPictures().size(), before + 1);
    }
    // Some kills came before the record.
    EXPECT_GT(interrupted, 0);
}

// Told to quit (as a session's end or Ctrl-C does) right after the last stroke: the writing is
// finished, recorded and whole before the program exits.
TEST_F(DataSafetyTest, QuitSignalsDuringTheSaveKeepTheWriting) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        const size_t before = recordedPictures().size();
        Program tour(tourArgs(), root + "/tour.txt");
        ASSERT_TRUE(tour.waitForOutput("saveWordToPic: saving")) << tour.output();
        tour.signal(sig);
        const int status = tour.wait();
        // The program leaves by itself, not by the signal.
        EXPECT_TRUE(WIFEXITED(status)) << tour.output();
        EXPECT_EQ(recordedPictures().size(), before + 1) << tour.output();
        expectEveryRecordWholeAndNoStrays();
    }
}

TEST_F(DataSafetyTest, QuitSignalsEndAnIdleRunWithStatusZero) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        Program idle(
            {"--headless", "--data-dir", data, "--cache-dir", cache, "--server", "http://127.0.0.1:1"},
            root + "/idle.txt");
        ASSERT_TRUE(idle.waitForOutput("lianzi: renderer")) << idle.output();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        idle.signal(sig);
        const int status = idle.wait();
        ASSERT_TRUE(WIFEXITED(status)) << idle.output();
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// A second copy on the same data folder says so and leaves at once, writing nothing there.
TEST_F(DataSafetyTest, ASecondCopyLeavesTheFirstOnesDataAlone) {
    fs::create_directories(appFolder);
    const std::string settings = appFolder + "/UserDefault.xml";
    std::ofstream(settings) << "the first copy's settings";
    const int fd = ::open((appFolder + "/.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // the first copy, as the program takes it
    const auto entriesBefore = std::distance(fs::directory_iterator(appFolder), fs::directory_iterator());

    // A headless job that cannot do its work says so in its exit status too.
    EXPECT_EQ(startBriefly(), 1);
    EXPECT_NE(readWholeFile(root + "/brief.txt").find("already running"), std::string::npos)
        << readWholeFile(root + "/brief.txt");
    Program tour(tourArgs(), root + "/second-tour.txt");
    const int tourStatus = tour.wait();
    EXPECT_TRUE(WIFEXITED(tourStatus) && WEXITSTATUS(tourStatus) == 1) << tour.output();
    EXPECT_NE(tour.output().find("already running"), std::string::npos);
    EXPECT_FALSE(fs::exists(root + "/tour/01-menu.png"));
    EXPECT_EQ(readWholeFile(settings), "the first copy's settings");
    EXPECT_EQ(std::distance(fs::directory_iterator(appFolder), fs::directory_iterator()), entriesBefore);
    EXPECT_FALSE(fs::exists(root + "/shot.png"));

    // Once the first copy is gone, the next one runs.
    ::close(fd);
    EXPECT_EQ(startBriefly(), 0);
    EXPECT_TRUE(fs::exists(root + "/shot.png"));
    EXPECT_NE(readWholeFile(settings), "the first copy's settings");
}

// Relative folders are taken against the working directory (the sheet shows the saved writing,
// which the tour checks), and the cache is a folder of the app's own inside the cache root: the
// user's files beside it stay.
TEST_F(DataSafetyTest, RelativeFoldersWorkAndTheCacheRootKeepsTheUsersFiles) {
    fs::create_directories(cache + "/someone-elses-cache");
    fs::create_directories(cache + "/an-empty-folder");
    std::ofstream(cache + "/notes.txt") << "mine";
    fs::create_directories(cache + "/" + kPackage);
    std::ofstream(cache + "/" + kPackage + "/STALE") << "from an earlier run";

    Program tour({"--headless", "--data-dir", "data", "--cache-dir", "cache", "--tour", "tour", "--server",
                  "http://127.0.0.1:1"},
                 root + "/tour.txt", root);
    const int status = tour.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << tour.output();
    EXPECT_NE(tour.output().find("tour: the whole road completed"), std::string::npos);
    EXPECT_EQ(recordedPictures().size(), 1u);
    expectEveryRecordWholeAndNoStrays();
    for (const std::string& path : recordedPictures()) EXPECT_EQ(path.rfind(appFolder + "/", 0), 0u) << path;

    // Every other path flag is taken against the working directory as well.
    std::ofstream(root + "/traces.json")
        << R"({"traces": [{"id": "t1", "key": "ri4_cn", "stroke": 0, "points": [[103, 274], [105, 291]]}]})";
    Program tools(
        {"--headless", "--data-dir", "data", "--cache-dir", "cache", "--check-traces", "traces.json"},
        root + "/traces.txt", root);
    EXPECT_EQ(tools.wait(), 0) << tools.output();
    EXPECT_NE(tools.output().find("t1 "), std::string::npos) << tools.output();
    Program shot({"--headless", "--data-dir", "data", "--cache-dir", "cache", "--screenshot", "shot.png",
                  "--frames", "2", "--server", "http://127.0.0.1:1"},
                 root + "/shot.txt", root);
    EXPECT_EQ(shot.wait(), 0) << shot.output();
    EXPECT_TRUE(fs::is_regular_file(root + "/shot.png"));

    EXPECT_EQ(readWholeFile(cache + "/notes.txt"), "mine");
    EXPECT_TRUE(fs::is_directory(cache + "/someone-elses-cache"));
    EXPECT_TRUE(fs::is_directory(cache + "/an-empty-folder"));
    EXPECT_FALSE(fs::exists(cache + "/" + kPackage + "/STALE"));
}

// Two real copies on one data folder: the second says so and leaves at once while the first runs
// on; the lock goes with the first copy, and the folder it made is the user's alone.
TEST_F(DataSafetyTest, TwoCopiesOnOneDataFolderRunOneAtATime) {
    const mode_t oldMask = ::umask(022);  // a usual umask: the program must not rely on it
    Program first({"--headless", "--data-dir", data, "--cache-dir", cache, "--server", "http://127.0.0.1:1"},
                  root + "/first.txt");
    ASSERT_TRUE(first.waitForOutput("lianzi: renderer")) << first.output();

    const lianzi::test::ProgramRun second =
        lianzi::test::runProgram({"--headless", "--data-dir", data, "--cache-dir", cache + "-second",
                                  "--screenshot", root + "/second.png"},
                                 root + "/second.txt");
    EXPECT_EQ(second.status, 1) << "a headless copy that took no screenshot says so" << second.output;
    EXPECT_NE(second.output.find("already running"), std::string::npos) << second.output;
    EXPECT_FALSE(fs::exists(root + "/second.png"));
    // The first copy still runs, and ends as it should.
    EXPECT_TRUE(first.running()) << first.output();
    first.signal(SIGTERM);
    const int status = first.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << first.output();
    ::umask(oldMask);

    struct stat info {};
    ASSERT_EQ(::stat(appFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the data folder of a first run is the user's alone";

    // With the first copy gone, the next one runs.
    EXPECT_EQ(startBriefly(), 0);
    EXPECT_TRUE(fs::exists(root + "/shot.png"));
}

}  // namespace
