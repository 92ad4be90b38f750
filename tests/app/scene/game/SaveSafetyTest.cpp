// The third writing's save under the ways it goes wrong: the program closing a few frames after the
// last stroke, a full disk, a records file locked by someone else, and what a killed save leaves for
// the next start.

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>

#include "Classes/common/UIViewAlert.h"
#include "Classes/common/UIViewText.h"
#include "Classes/model/DBUtil.h"
#include "Classes/model/PendingRecords.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/WriteEndViewController.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "engine/platform/FileOps.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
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
        // The app's end; the next run starts with a saver of its own.
        saver.reset();
        saver = std::make_unique<WordSaver>();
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
    saver->drain();
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);
    headless().step();

    EXPECT_EQ(recordCount(), 0u);
    EXPECT_TRUE(savedPictures().empty());
    EXPECT_TRUE(headless().logContains("saveWordToPic: could not write"));
    EXPECT_TRUE(headless().logContains("PngFile: cannot write"));
    EXPECT_TRUE(lesson()->getWord()->ziHistory.empty());
}

// A records file that stays locked longer than the wait keeps the row for later: the picture
// keeps its own name, the sheet shows it as saved, and the record is added once the file is free.
TEST_F(SaveSafetyTest, ARecordThatMustWaitForALockedFileKeepsItsPictureAndIsAddedLater) {
    writeLast("shi2_cn");
    DBZihistory::sharedDBZihistory();
    const int wait = DBUtil::busyTimeoutMs();
    DBUtil::setBusyTimeoutMs(100);
    sqlite3* other = nullptr;
    sqlite3_open((folder() + "/table_zi.db").c_str(), &other);
    sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr);
    headless().clearLog();
    saver->drain();
    headless().step();
    EXPECT_TRUE(headless().logContains("database is locked"));
    EXPECT_TRUE(headless().logContains("kept until the records file is free"));
    ASSERT_EQ(savedPictures().size(), 1u);
    EXPECT_TRUE(decodes(savedPictures()[0]));
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(wordSaveFailure(lesson()->getWord()), "");
    sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    DBUtil::setBusyTimeoutMs(wait);
    EXPECT_TRUE(headless().pumpUntil([this] { return recordCount() == 1; }));
    EXPECT_EQ(DBZihistory::sharedDBZihistory()->getAllItemByDate(today())->at<PicInfo>(0)->ziHistory,
              savedPictures()[0]);
}

// A save that fails is told: the log, the writing sheet where the writing would be, and the app's
// alert with the reason in a parent's words; nothing is left that passes for saved.
TEST_F(SaveSafetyTest, AFailedSaveIsToldOnTheSheetAndInAnAlert) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> breakIt, mendIt;
        const char* reason;
    } cases[] = {
        {"the data folder gone", [](const std::string& f) { std::filesystem::rename(f, f + ".gone"); },
         [](const std::string& f) {
             std::filesystem::remove_all(f);
             std::filesystem::rename(f + ".gone", f);
         },
         kSaveReasonFolderMissing},
        // The journal cannot be made beside the records file.
        {"a records file that cannot be written",
         [](const std::string& f) { std::filesystem::create_directory(f + "/table_zi.db-journal"); },
         [](const std::string& f) { std::filesystem::remove_all(f + "/table_zi.db-journal"); },
         kSaveReasonRecords},
        {"a full disk",
         [](const std::string&) {
             rlimit small{};
             getrlimit(RLIMIT_FSIZE, &small);
             small.rlim_cur = 16 * 1024;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [](const std::string&) {
             rlimit all{};
             getrlimit(RLIMIT_FSIZE, &all);
             all.rlim_cur = all.rlim_max;
             setrlimit(RLIMIT_FSIZE, &all);
         },
         kSaveReasonFull},
    };
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeLast("shi2_cn");
        DBZihistory::sharedDBZihistory();
        c.breakIt(folder());
        headless().clearLog();
        saver->drain();
        headless().step();
        c.mendIt(folder());
        EXPECT_TRUE(headless().logContains(std::string("saveWordToPic: told the child: ") + c.reason));
        EXPECT_EQ(recordCount(), 0u);
        EXPECT_TRUE(savedPictures().empty());
        EXPECT_TRUE(temporaryFiles().empty());
        // The reward runs out; the sheet says so where the writing would be, then the alert.
        headless().step(WriteEndViewController::kDuration + 0.2f);
        auto* sheet = findInScene<WriteFinishViewController>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->getNotSavedLabel(), nullptr);
        EXPECT_EQ(sheet->getNotSavedLabel()->getString(), std::string("这次的字没有保存好……\n") + c.reason);
        EXPECT_FALSE(sheet->getWritingSprite()->isVisible());
        headless().step();
        UIViewAlert* alert = findInScene<UIViewAlert>();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getTitleLabel()->getString(), "没有保存");
        std::string message = alert->getMessageView()->getLabel()->getString();
        message.erase(std::remove(message.begin(), message.end(), '\n'), message.end());
        EXPECT_EQ(message.rfind("这次的字没有保存好……", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        shot(std::string("not-saved ") + c.name);
        alert->close();
    }
    sigaction(SIGXFSZ, &previous, nullptr);
    // A save that works afterwards is shown as saved again.
    writeLast("shi2_cn");
    saver->drain();
    headless().step(WriteEndViewController::kDuration + 0.2f);
    auto* sheet = findInScene<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getNotSavedLabel(), nullptr);
    EXPECT_EQ(recordCount(), 1u);
}

// The file calls of saved pictures (names with "history_" and their descriptors; folder syncs of
// the folder they are in), recorded in order; the `nth` call named `failing` fails with `error`.
// Other files (the settings store beside them) are left alone.
class SaveFileOps : public FileOps {
public:
    SaveFileOps(std::string failing, int nth, int error)
        : m_failing(std::move(failing)), m_nth(nth), m_error(error) {}

    int createFile(const std::string& path) override {
        if (!ours(path)) return FileOps::createFile(path);
        if (fails("createFile")) return -1;
        const int fd = FileOps::createFile(path);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (fd >= 0) m_fds.insert(fd);
        return fd;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return isOurs(fd) && fails("write") ? -1 : FileOps::write(fd, data, size);
    }
    int fsync(int fd) override { return isOurs(fd) && fails("fsync") ? -1 : FileOps::fsync(fd); }
    int close(int fd) override {
        const bool mine = isOurs(fd);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fds.erase(fd);
        }
        // The descriptor is closed either way, as close(2) does.
        const int closed = FileOps::close(fd);
        return mine && fails("close") ? -1 : closed;
    }
    int rename(const std::string& from, const std::string& to) override {
        return ours(from) && fails("rename") ? -1 : FileOps::rename(from, to);
    }
    int unlink(const std::string& path) override {
        if (ours(path)) note("unlink");
        return FileOps::unlink(path);
    }
    int syncDirectory(const std::string& directory) override {
        return directory.find("/org.test") != std::string::npos && fails("syncDirectory")
                   ? -1
                   : FileOps::syncDirectory(directory);
    }

    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    static bool ours(const std::string& path) { return path.find("/history_") != std::string::npos; }
    bool isOurs(int fd) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fds.count(fd) > 0;
    }
    void note(const char* call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_calls.empty() || m_calls.back() != call) m_calls.push_back(call);
    }
    bool fails(const char* call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Repeated writes of one file count as one step.
        if (m_calls.empty() || m_calls.back() != call || std::string(call) != "write")
            m_calls.push_back(call);
        if (m_failing != call || ++m_seen != m_nth) return false;
        errno = m_error;
        return true;
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::set<int> m_fds;
    std::string m_failing;
    int m_nth, m_seen = 0, m_error;
};

// Each step of writing the picture in turn fails: the save is told as failed, on the sheet with
// its reason, and leaves no temporary, no picture and no record. A folder sync that only says the
// file system cannot sync folders, and one that fails after the picture and its record are both
// in place, do not undo a save.
TEST_F(SaveSafetyTest, EachFileStepOfTheSaveThatFailsIsToldAndLeavesNothing) {
    struct Case {
        const char* failing;
        int nth, error;
        bool saved;
    } cases[] = {
        {"createFile", 1, EACCES, false},
        {"write", 1, ENOSPC, false},
        {"fsync", 1, EIO, false},
        {"close", 1, EIO, false},
        {"syncDirectory", 1, EIO, false},  // the temporary's entry, before
                                           // the record names it
        {"rename", 1, EIO, false},
        {"syncDirectory", 1, EINVAL, true},  // a file system that cannot
                                             // sync folders
        {"syncDirectory", 2, EIO, true},     // after the rename
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " #" + std::to_string(c.nth) + " errno " +
                     std::to_string(c.error));
        const size_t records = recordCount(), pictures = savedPictures().size();
        writeLast("shi2_cn");
        DBZihistory::sharedDBZihistory();
        auto owned = std::make_unique<SaveFileOps>(c.failing, c.nth, c.error);
        SaveFileOps* ops = owned.get();
        FileOps::install(std::move(owned));
        headless().clearLog();
        saver->drain();
        const std::vector<std::string> calls = ops->calls();
        FileOps::install(nullptr);
        headless().step();
        EXPECT_TRUE(temporaryFiles().empty());
        if (c.saved) {
            EXPECT_EQ(recordCount(), records + 1);
            EXPECT_EQ(savedPictures().size(), pictures + 1);
            EXPECT_TRUE(decodes(lesson()->getWord()->ziHistory));
            EXPECT_EQ(wordSaveFailure(lesson()->getWord()), "");
        } else {
            EXPECT_TRUE(
                headless().logContains(std::string("saveWordToPic: told the child: ") + kSaveReasonFull));
            EXPECT_EQ(recordCount(), records);
            EXPECT_EQ(savedPictures().size(), pictures);
            EXPECT_TRUE(lesson()->getWord()->ziHistory.empty());
            headless().step(WriteEndViewController::kDuration + 0.2f);
            auto* sheet = findInScene<WriteFinishViewController>();
            ASSERT_NE(sheet, nullptr);
            ASSERT_NE(sheet->getNotSavedLabel(), nullptr);
            EXPECT_EQ(sheet->getNotSavedLabel()->getString(),
                      std::string("这次的字没有保存好……\n") + kSaveReasonFull);
            headless().step();
            if (UIViewAlert* alert = findInScene<UIViewAlert>()) alert->close();
        }
        // A save that works makes every step, the picture durable before its name is.
        if (c.saved && c.error == EIO)
            EXPECT_EQ(calls, (std::vector<std::string>{"createFile", "write", "fsync", "close",
                                                       "syncDirectory", "rename", "syncDirectory"}));
        headless().step(WriteEndViewController::kDuration + 0.2f);
    }
}

// Killed after its record was kept for a locked file but before the rename: the next start, with
// the file still locked, completes the picture rather than taking it for an unrecorded one.
TEST_F(SaveSafetyTest, APictureWhoseRecordIsKeptForALockedFileIsCompletedAtTheNextStart) {
    std::filesystem::create_directories(folder());
    const std::string path = folder() + "/history_ri4_cn_3.png";
    std::ofstream(path + ".part") << "whole picture";
    DBZihistory::sharedDBZihistory();
    const int wait = DBUtil::busyTimeoutMs();
    DBUtil::setBusyTimeoutMs(100);
    sqlite3* other = nullptr;
    sqlite3_open((folder() + "/table_zi.db").c_str(), &other);
    sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr);
    PicInfo* item = PicInfo::create();
    item->keyZi = "ri4_cn";
    item->ziHistory = path;
    EXPECT_TRUE(DBZihistory::sharedDBZihistory()->addItem(item));
    ::detail::resetSharedDBZihistory();
    recoverWordSaves();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    DBUtil::setBusyTimeoutMs(wait);
    // The retries add it once the file is free.
    const std::string records = folder() + "/table_zi.db";
    EXPECT_TRUE(headless().pumpUntil([&records] { return PendingRecords::count(records) == 0; }));
    EXPECT_TRUE(DBZihistory::sharedDBZihistory()->hasRecordOf(path));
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
