// The third writing's save under the ways it goes wrong: the program closing a few frames after the
// last stroke, a full disk, a records file locked by someone else, and what a killed save leaves for
// the next start.

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "Classes/model/DBUtil.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/WriteEndViewController.h"
#include "engine/render/Image.h"
#include "tests/app/scene/game/LessonFixture.h"

using namespace engine;
using lessontest::LessonTest;

namespace {

class SaveSafetyTest : public LessonTest {
protected:
    engine::Size windowSize() const override { return engine::Size(1024, 768); }
    void SetUp() override {
        LessonTest::SetUp();
        UserDefault::getInstance()->setBoolForKey("key_comment", true);  // no rating prompt in the way
    }
    std::string folder() { return headless().tempDir() + "/sd/org.test"; }
    // Writes the character of `key` without the model, up to its last stroke.
    void writeLast(const std::string& key) {
        open(levelOf(key));
        lesson()->setMode(1);
        writeCharacter();
    }
    std::vector<std::string> temporaryFiles() {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder()))
            if (e.path().extension() == ".part") found.push_back(e.path().string());
        return found;
    }
    static bool decodes(const std::string& path) {
        Image* image = Image::create();
        const bool ok = image->initWithImageFile(path) && image->getWidth() > 0;
        return ok;  // the image is in the release pool
    }
};

// Closing the program a few frames after the last stroke (before the picture is drawn, while it is
// read back, while it is encoded) keeps the writing: a whole picture and its record.
TEST_F(SaveSafetyTest, ClosingRightAfterTheLastStrokeKeepsTheWriting) {
    for (int frames : {0, 1, 2, 3, 4, 6, 9, 20, 40}) {
        SCOPED_TRACE(std::to_string(frames) + " frames after the last stroke");
        const size_t before = recordCount();
        writeLast("shi2_cn");
        for (int i = 0; i < frames; ++i) headless().step();
        finishPendingWordSaves();
        EXPECT_EQ(pendingWordSaves(), 0);
        Array* records = DBZihistory::sharedDBZihistory()->getAllItemByDate(today());
        ASSERT_EQ(records->count(), before + 1);
        const std::string newest = records->at<PicInfo>(0)->ziHistory;
        EXPECT_TRUE(decodes(newest)) << newest;
        EXPECT_TRUE(temporaryFiles().empty());
        EXPECT_EQ(savedPictures().size(), before + 1);
        // The reward runs out before the next character is opened, as it does for a child.
        headless().step(WriteEndViewController::kDuration + 0.2f);
    }
}

// A disk that fills up cuts the picture short; the encoder does not notice. No file may stay and
// no record may be added.
TEST_F(SaveSafetyTest, AFullDiskLeavesNoPictureAndNoRecord) {
    writeLast("shi2_cn");
    DBZihistory::sharedDBZihistory();  // the records file exists before the disk is full
    // Files may grow to 16 KB from here on, as on a disk with that much room; a write beyond fails
    // (EFBIG) instead of raising SIGXFSZ.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    headless().clearLog();
    waitForPendingWordSaves();
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);
    headless().step();

    EXPECT_EQ(recordCount(), 0u);
    EXPECT_TRUE(savedPictures().empty());
    EXPECT_TRUE(headless().logContains("saveWordToPic: could not write"));
    EXPECT_TRUE(headless().logContains("PngFile: cannot write"));
    EXPECT_TRUE(lesson()->getWord()->ziHistory.empty());
}

// A records file that stays locked longer than the wait refuses the row: the picture goes too.
TEST_F(SaveSafetyTest, ARecordThatCannotBeAddedTakesItsPictureAway) {
    writeLast("shi2_cn");
    DBZihistory::sharedDBZihistory();
    const int wait = DBUtil::busyTimeoutMs();
    DBUtil::setBusyTimeoutMs(100);
    sqlite3* other = nullptr;
    sqlite3_open((folder() + "/table_zi.db").c_str(), &other);
    sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr);
    headless().clearLog();
    waitForPendingWordSaves();
    sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    DBUtil::setBusyTimeoutMs(wait);
    headless().step();

    EXPECT_EQ(recordCount(), 0u);
    EXPECT_TRUE(savedPictures().empty());
    EXPECT_TRUE(headless().logContains("database is locked"));
    EXPECT_TRUE(headless().logContains("saveWordToPic: could not record"));
}

// What a killed save can leave: a temporary picture with its record (killed between the record and
// the rename) is completed; one without (killed while encoding) is removed; files that are not
// temporary pictures stay.
TEST_F(SaveSafetyTest, TheNextStartCompletesOrRemovesWhatAKilledSaveLeft) {
    std::filesystem::create_directories(folder());
    const std::string recorded = folder() + "/history_ri4_cn_1.png",
                      unrecorded = folder() + "/history_ri4_cn_2.png";
    std::ofstream(recorded + ".part") << "whole picture";
    std::ofstream(unrecorded + ".part") << "half a pic";
    std::ofstream(folder() + "/notes.part") << "not ours";
    std::ofstream(folder() + "/history_ri4_cn_0.png") << "an older writing";
    PicInfo* item = PicInfo::create();
    item->keyZi = "ri4_cn";
    item->ziHistory = recorded;
    ASSERT_TRUE(DBZihistory::sharedDBZihistory()->addItem(item));

    recoverWordSaves();
    EXPECT_TRUE(std::filesystem::exists(recorded));
    EXPECT_FALSE(std::filesystem::exists(recorded + ".part"));
    EXPECT_FALSE(std::filesystem::exists(unrecorded + ".part"));
    EXPECT_FALSE(std::filesystem::exists(unrecorded));
    EXPECT_TRUE(std::filesystem::exists(folder() + "/notes.part"));
    EXPECT_TRUE(std::filesystem::exists(folder() + "/history_ri4_cn_0.png"));
}

}  // namespace
