// The settings file and the records database survive the app being killed at any moment. A child
// process writes settings and adds writing records in a loop and reports each write through a pipe
// once it has returned; the parent kills it with SIGKILL at a random moment, again and again, and
// after every kill opens both files as the next start of the app would. The same again with the
// records file held by another program for longer than the app waits for it: the records kept
// meanwhile are all there after the next start.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Classes/common/HostBridge.h"
#include "Classes/model/DBUtil.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// What the child reports after a write has returned.
struct Report {
    enum Kind : int { kSetting = 1, kRecord = 2 };
    int kind;
    int number;
};

constexpr const char* kCountKey = "key_run_count";
constexpr const char* kTextKey = "key_run_count_text";

std::string keyZiOf(int number) {
    return "zi" + std::to_string(number);
}

// Writes a setting and a record per number, from `first` on, until killed.
[[noreturn]] void writeUntilKilled(int reportFd, int first, int busyTimeoutMs) {
    // A run of the app: its own store and its own connection to the database.
    DBUtil::setBusyTimeoutMs(busyTimeoutMs);
    ::detail::resetSharedDBZihistory();
    const std::string storePath = UserDefault::getStorePath();
    UserDefault::setStorePath(storePath);
    UserDefault* store = UserDefault::getInstance();
    DBZihistory* records = DBZihistory::sharedDBZihistory();
    auto report = [reportFd](Report::Kind kind, int number) {
        const Report r{kind, number};
        if (::write(reportFd, &r, sizeof r) != sizeof r) ::_exit(1);
    };
    for (int number = first;; ++number) {
        store->setIntegerForKey(kCountKey, number);
        store->setStringForKey(kTextKey, std::to_string(number));
        report(Report::kSetting, number);

        PicInfo* item = PicInfo::create();
        item->keyZi = keyZiOf(number);
        item->title = "letter_" + item->keyZi;
        item->ziHistory = "/sd/org.test/" + item->keyZi + ".png";
        item->thumb = "data/qiaolumen/letter_thumb/L_" + item->keyZi + "@2x~ipad.png";
        records->setDispRect(Rect(float(number), 2, 300, 400));
        records->addItem(item);
        report(Report::kRecord, number);
        AutoreleasePool::getInstance().clear();
    }
}

// Another program holding the records file: a process of its own with an exclusive lock, until
// killed (which lets go of the lock, as any ending of a program does).
pid_t holdRecordsFile(const std::string& path) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        DBUtil db;
        db.openDBWithPath(path);
        const char ok = db.executeOn("begin exclusive", {}, "lock: %d %s\n") ? 1 : 0;
        if (::write(fds[1], &ok, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char ok = 0;
    const bool locked = ::read(fds[0], &ok, 1) == 1 && ok == 1;
    ::close(fds[0]);
    if (!locked) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

struct LockCase {
    const char* name;
    bool locked;  // held by another program for the whole round
};

class CrashSafetyTest : public ::testing::TestWithParam<LockCase> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "sd");
        auto host = std::make_unique<RecordingHost>();
        host->setString("getDownloadPath", dir / "sd");
        host->setString("getPackege", "org.test");
        host->setString("getCachePath", dir / "cache");
        Host::setInstance(std::move(host));
        ::detail::resetDownloadPathAttempt();
        ::detail::resetSharedDBZihistory();
        UserDefault::setStorePath(storePath());
        setLogSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        ::detail::resetSharedDBZihistory();
        UserDefault::setStorePath("");
        Host::setInstance(nullptr);
        setLogSink(nullptr);
        AutoreleasePool::getInstance().clear();
    }

    std::string storePath() const { return dir / "UserDefault.plist"; }

    // The keyZi of every record, in the order added, as a new run reads them.
    std::vector<std::string> recordsOnDisk() {
        DBUtil db;
        db.openDBWithName(DBZihistory::kTableName);
        std::vector<std::string> keys;
        for (const DBRow& row : db.searchData("select keyZi from table_zi order by rowid"))
            keys.push_back(row.at("keyZi"));
        return keys;
    }
    std::string integrityOfDatabase() {
        DBUtil db;
        db.openDBWithName(DBZihistory::kTableName);
        const std::vector<DBRow> rows = db.searchData("pragma integrity_check");
        return rows.empty() ? "no answer" : rows.front().begin()->second;
    }

    TempDir dir;
    std::vector<std::string> log;
};

TEST_P(CrashSafetyTest, SettingsAndRecordsHoldEverythingReportedWrittenAfterAnyKill) {
    ASSERT_FALSE(dir.path().empty());
    const bool locked = GetParam().locked;
    // The records file exists before another program can hold it.
    DBZihistory::sharedDBZihistory();
    std::mt19937 random(11);
    int lastSetting = -1;  // the last value reported written
    int nextNumber = 0;    // the number of records on disk: the next one to add
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // No connection may be open across the fork.
        ::detail::resetSharedDBZihistory();
        pid_t locker = -1;
        if (locked) {
            locker = holdRecordsFile(DBUtil::pathForName(DBZihistory::kTableName));
            ASSERT_GT(locker, 0);
        }
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Locked, each record waits 50 ms for the file before it is kept for later.
            writeUntilKilled(fds[1], nextNumber, locked ? 50 : DBUtil::busyTimeoutMs());
        }
        ::close(fds[1]);

        int lastRecord = nextNumber - 1;
        Report r{};
        // Kill at a random moment after the first write of the round went through.
        if (::read(fds[0], &r, sizeof r) == sizeof r && r.kind == Report::kSetting) lastSetting = r.number;
        ::usleep(random() % (locked ? 300000 : 30000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (locker > 0) {
            ::kill(locker, SIGKILL);
            ::waitpid(locker, nullptr, 0);
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
        while (::read(fds[0], &r, sizeof r) == sizeof r) {
            if (r.kind == Report::kSetting) lastSetting = r.number;
            if (r.kind == Report::kRecord) lastRecord = r.number;
        }
        ::close(fds[0]);
        ASSERT_GE(lastSetting, nextNumber);

        // The settings: the file reads without complaint and holds the last value reported, or
        // the one being written when the kill came.
        log.clear();
        const ValueMap onDisk = FileUtils::getInstance()->getValueMapFromFile(storePath());
        EXPECT_TRUE(log.empty()) << log.front();
        const int count = onDisk.at(kCountKey).asInt();
        EXPECT_GE(count, lastSetting);
        EXPECT_LE(count, lastSetting + 1);
        // The text is written after the number: the same number, or the one before.
        const std::string text = onDisk.at(kTextKey).asString();
        EXPECT_TRUE(text == std::to_string(count) || text == std::to_string(count - 1)) << text;
        UserDefault::setStorePath(storePath());
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(kCountKey), count);
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(storePath() + ".corrupt"));

        // The records, as the next start finds them (it adds the rows kept on disk first): a sound
        // database holding every record reported added, once each and in order, and at most the
        // one being added when the kill came.
        ::detail::resetSharedDBZihistory();
        DBZihistory::sharedDBZihistory();
        ::detail::resetSharedDBZihistory();
        EXPECT_EQ(integrityOfDatabase(), "ok");
        const std::vector<std::string> keys = recordsOnDisk();
        ASSERT_GE(int(keys.size()), lastRecord + 1);
        ASSERT_LE(int(keys.size()), lastRecord + 2);
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], keyZiOf(int(i)));
        nextNumber = int(keys.size());
    }
    // Records were added across the rounds, so kills met both kinds of write.
    EXPECT_GT(nextNumber, 0);
    if (locked)
        EXPECT_TRUE(std::filesystem::exists(DBUtil::pathForName(DBZihistory::kTableName) + ".pending"));
}

INSTANTIATE_TEST_SUITE_P(Locks, CrashSafetyTest,
                         ::testing::Values(LockCase{"free", false},
                                           LockCase{"locked_longer_than_the_wait", true}),
                         [](const ::testing::TestParamInfo<LockCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
