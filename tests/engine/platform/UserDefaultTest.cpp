/*
 * Exercises a settings store that keeps its values in one property list file, from plain sets and
 * reads through batches and damaged files to a process killed while writing. The tests load the
 * store by giving it a path, and giving it the same path again makes it drop what it holds in
 * memory and read the file afresh, which stands for a restart. What a set has done is judged on
 * two sides: through the store, and by reading the file directly, which would show a value that
 * stayed in memory.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/platform/FileOps.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using engine::FileOps;
using engine::FileUtils;
using engine::UserDefault;
using engine::Value;
using engine::ValueMap;
using platform_test::LogCapture;
using platform_test::readFile;
using platform_test::TempDir;
using platform_test::writeFile;

namespace {

// googletest builds a new fixture for each test, so each has its own folder and path. TearDown
// runs before the members are destroyed, so the store changes its path while dir still exists.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir / "UserDefault.plist";
        UserDefault::setStorePath(path);
        store = UserDefault::getInstance();
    }
    void TearDown() override { UserDefault::setStorePath(""); }

    // Reads the file back the way the next run of the app would.
    void reopen() { UserDefault::setStorePath(path); }

    TempDir dir;
    std::string path;
    // Fetched once in SetUp and used after every later setStorePath, so the tests depend on a
    // change of path reloading this same object and not replacing it.
    UserDefault* store = nullptr;
};

TEST_F(UserDefaultTest, KeysNeverWrittenReadAsTheDefaults) {
    EXPECT_EQ(store->getIntegerForKey("key_gold"), 0);
    EXPECT_FALSE(store->getBoolForKey("key_noad"));
    EXPECT_EQ(store->getFloatForKey("key_history_display_x"), 0.0f);
    EXPECT_EQ(store->getDoubleForKey("key_history_display_y"), 0.0);
    EXPECT_EQ(store->getStringForKey("key_name"), "");
    // A default other than zero shows that the caller's argument is returned, not a fixed value
    // for the type.
    EXPECT_EQ(store->getIntegerForKey("key_guanka_0", -1), -1);
    EXPECT_TRUE(store->getBoolForKey("key_not_first_play", true));
    EXPECT_FALSE(store->hasKey("key_gold"));
    EXPECT_EQ(store->getIntegerForKey(nullptr), 0);
    // Reading writes nothing.
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(path));
}

// The values are ones that a careless text form would change. INT_MAX and INT_MIN are the ends of
// the range, and 0.1f and 0.1 have no exact binary form, so the file must carry enough digits for
// the plain equality checks after reopen to hold.
TEST_F(UserDefaultTest, EveryTypeSurvivesARestartExactly) {
    store->setIntegerForKey("key_gold", 42);
    store->setIntegerForKey("key_guanka_0", -1);
    store->setIntegerForKey("key_run_count", INT_MAX);
    store->setIntegerForKey("key_run_count_version_2.0", INT_MIN);
    store->setBoolForKey("key_noad", true);
    store->setBoolForKey("key_comment", false);
    store->setFloatForKey("key_history_display_x", 0.1f);
    store->setFloatForKey("key_history_display_w", 1536.5f);
    store->setDoubleForKey("key_double", 0.1);
    store->setStringForKey("key_text", "汉字 <&> \"q\" line\nnext\ttab");
    store->setStringForKey("key_empty", "");

    reopen();
    EXPECT_EQ(store->getIntegerForKey("key_gold"), 42);
    EXPECT_EQ(store->getIntegerForKey("key_guanka_0"), -1);
    EXPECT_EQ(store->getIntegerForKey("key_run_count"), INT_MAX);
    EXPECT_EQ(store->getIntegerForKey("key_run_count_version_2.0"), INT_MIN);
    EXPECT_TRUE(store->getBoolForKey("key_noad"));
    EXPECT_FALSE(store->getBoolForKey("key_comment", true));  // stored false, not absent
    EXPECT_EQ(store->getFloatForKey("key_history_display_x"), 0.1f);
    EXPECT_EQ(store->getFloatForKey("key_history_display_w"), 1536.5f);
    EXPECT_EQ(store->getDoubleForKey("key_double"), 0.1);
    EXPECT_EQ(store->getStringForKey("key_text"), "汉字 <&> \"q\" line\nnext\ttab");
    EXPECT_TRUE(store->hasKey("key_empty"));
    EXPECT_EQ(store->getStringForKey("key_empty", "default"), "");

    // The file is a typed property list dictionary.
    ValueMap onDisk = FileUtils::getInstance()->getValueMapFromFile(path);
    EXPECT_EQ(onDisk.at("key_gold"), Value(42));
    EXPECT_EQ(onDisk.at("key_noad"), Value(true));
    EXPECT_EQ(onDisk.at("key_double"), Value(0.1));
}

// Each step is checked in the file without closing or reopening the store. A deletion must reach
// the disk as promptly as a set.
TEST_F(UserDefaultTest, EverySetIsOnDiskAtOnce) {
    store->setIntegerForKey("key_gold", 7);
    EXPECT_EQ(FileUtils::getInstance()->getValueMapFromFile(path).at("key_gold").asInt(), 7);
    store->setIntegerForKey("key_gold", 8);
    EXPECT_EQ(FileUtils::getInstance()->getValueMapFromFile(path).at("key_gold").asInt(), 8);
    store->deleteValueForKey("key_gold");
    EXPECT_FALSE(FileUtils::getInstance()->getValueMapFromFile(path).contains("key_gold"));
    reopen();
    EXPECT_FALSE(store->hasKey("key_gold"));
}

// Whole-file writes of the store, counted by the rename that puts each in place.
class CountingOps : public FileOps {
public:
    // The counter belongs to the test and is held by reference, so this object must be uninstalled
    // before that variable goes out of scope.
    explicit CountingOps(int& renames) : m_renames(renames) {}
    int rename(const std::string& from, const std::string& to) override {
        ++m_renames;
        return FileOps::rename(from, to);
    }

private:
    int& m_renames;
};

// The count of renames runs 0 while either batch is open, 1 when the outer one ends, still 1 after
// a batch that only reads, and 2 after a set outside a batch.
TEST_F(UserDefaultTest, ABatchWritesItsChangesOnceWhenTheOutermostEnds) {
    store->setIntegerForKey("key_gold", 1);
    store->setStringForKey("key_gone", "x");
    const std::string before = readFile(path);
    int writes = 0;
    // Installed after the two sets above, so that their own writes are not counted.
    FileOps::install(std::make_unique<CountingOps>(writes));
    {
        UserDefault::Batch batch;
        store->setFloatForKey("key_history_display_x", 776);
        store->setFloatForKey("key_history_display_y", 168);
        {
            UserDefault::Batch inner;
            store->setFloatForKey("key_history_display_w", 1200);
            store->deleteValueForKey("key_gone");
        }
        // The store reads its new values at once; the file is as it was.
        EXPECT_EQ(store->getFloatForKey("key_history_display_w"), 1200.0f);
        EXPECT_FALSE(store->hasKey("key_gone"));
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(readFile(path), before);
        // Set after the inner batch has ended but while the outer is open: it must still wait, and
        // go out in the same single write.
        store->setFloatForKey("key_history_display_h", 1200);
    }
    EXPECT_EQ(writes, 1);
    {
        UserDefault::Batch unchanged;  // nothing set: nothing written
        EXPECT_EQ(store->getIntegerForKey("key_gold"), 1);
    }
    EXPECT_EQ(writes, 1);
    store->setIntegerForKey("key_gold", 2);  // outside a batch: written through again
    EXPECT_EQ(writes, 2);
    // Nothing in the fixture takes the counting calls out again, so the test does it here, while
    // writes is still alive.
    FileOps::install(nullptr);

    const ValueMap onDisk = FileUtils::getInstance()->getValueMapFromFile(path);
    EXPECT_EQ(onDisk.at("key_history_display_x").asFloat(), 776.0f);
    EXPECT_EQ(onDisk.at("key_history_display_h").asFloat(), 1200.0f);
    EXPECT_EQ(onDisk.at("key_gold").asInt(), 2);
    EXPECT_FALSE(onDisk.contains("key_gone"));
}

// The files are compared as whole text, so the order of keys and the formatting must agree as well
// as the values.
TEST_F(UserDefaultTest, ABatchLeavesTheSameFileAsSetsWrittenOneByOne) {
    const auto setAll = [this] {
        store->setIntegerForKey("key_gold", 7);
        store->setFloatForKey("key_history_display_x", 388.5f);
        store->setStringForKey("key_name", "小明");
        store->setBoolForKey("key_sound", true);
    };
    setAll();
    const std::string oneByOne = readFile(path);
    const std::string second = dir / "second.plist";
    UserDefault::setStorePath(second);
    {
        UserDefault::Batch batch;
        setAll();
    }
    EXPECT_EQ(readFile(second), oneByOne);
}

TEST_F(UserDefaultTest, ChangesOfABatchGoToTheFileTheyWereMadeForWhenThePathChanges) {
    const std::string other = dir / "other.plist";
    {
        UserDefault::Batch batch;
        store->setIntegerForKey("key_gold", 5);
        // The change of path must itself write the pending key to the old file. Left until the
        // batch ends, the write would go to the new path.
        UserDefault::setStorePath(other);
        EXPECT_FALSE(store->hasKey("key_gold"));
    }
    // The batch's end finds nothing more to write: the other file is never made.
    EXPECT_EQ(FileUtils::getInstance()->getValueMapFromFile(path).at("key_gold").asInt(), 5);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(other));
}

TEST_F(UserDefaultTest, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    // Cut off inside the number: the 5 that can be read must not be taken as a value.
    const std::string garbage = "<plist><dict><key>key_gold</key><integer>5";
    writeFile(path, garbage);
    {
        LogCapture log;
        reopen();
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.countContaining(path), 1u);
    }
    EXPECT_FALSE(store->hasKey("key_gold"));
    EXPECT_EQ(readFile(path + ".corrupt"), garbage);

    // A write after the damage makes a good file at the usual path, and neither that write nor the
    // reload may touch the copy put aside.
    store->setIntegerForKey("key_gold", 9);
    reopen();
    EXPECT_EQ(store->getIntegerForKey("key_gold"), 9);
    EXPECT_EQ(readFile(path + ".corrupt"), garbage);
}

// A settings file that is a FIFO hung start-up for ever; a link to /dev/zero aborted with bad_alloc;
// a 90 MB file took two minutes to parse.
TEST_F(UserDefaultTest, ASettingsFileThatIsNoRegularFileOrTooLargeIsPutAsideAtOnce) {
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never
    // reaches an end, so both must be recognised before their content is read.
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
        {"a 90 MB file",
         [&] {
             writeFile(path, "");
             // Extends the empty file to 90 * 2^20 = 94,371,840 bytes without writing them out.
             ASSERT_EQ(::truncate(path.c_str(), off_t(90) << 20), 0);
         }},
    };
    for (const auto& c : cases) {
        // mkfifo and symlink fail when the name exists, so what the previous case left at both
        // paths is removed first.
        SCOPED_TRACE(c.what);
        ::unlink(path.c_str());
        ::unlink((path + ".corrupt").c_str());
        c.make();
        {
            LogCapture log;
            reopen();
            EXPECT_EQ(log.countContaining(path), 1u);
        }
        EXPECT_FALSE(store->hasKey("key_gold"));
        struct stat aside;
        // lstat looks at the link itself, where stat would follow it to /dev/zero.
        EXPECT_EQ(::lstat((path + ".corrupt").c_str(), &aside), 0) << "kept aside, not written into";
        store->setIntegerForKey("key_gold", 9);
        struct stat info;
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        // The set must have put a new plain file at the path, not written through a link or into a
        // FIFO.
        EXPECT_TRUE(S_ISREG(info.st_mode));
        reopen();
        EXPECT_EQ(store->getIntegerForKey("key_gold"), 9);
    }
}

TEST_F(UserDefaultTest, CreatesItsFolderAndClearsTemporariesOfInterruptedWrites) {
    const std::string nested = dir / "data/app/UserDefault.plist";
    UserDefault::setStorePath(nested);
    store->setBoolForKey("key_not_first_play", true);
    // A dot, the settings file's name, the suffix and six more characters: the name of a temporary
    // for this very file. other.txt beside it does not match and must survive.
    const std::string stale =
        dir / (std::string("data/app/.UserDefault.plist") + FileUtils::kTemporarySuffix + "Ab12Cd");
    writeFile(stale, "half a wri");
    writeFile(dir / "data/app/other.txt", "not ours");

    UserDefault::setStorePath(nested);
    EXPECT_TRUE(store->getBoolForKey("key_not_first_play"));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(stale));
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist(dir / "data/app/other.txt"));
}

// A child process writes increasing values and reports each one through a pipe once the set has
// returned; the parent kills it with SIGKILL at a random moment. Whatever the moment, the file
// must parse and hold the last reported value or the one after it.
TEST_F(UserDefaultTest, SurvivesBeingKilledInTheMiddleOfWrites) {
    std::mt19937 random(7);
    int lastReported = -1;
    // Gives the file a value before the first round, which then starts at -1 + 1 = 0.
    store->setIntegerForKey("key_run_count", lastReported);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const int start = lastReported + 1;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            UserDefault::setStorePath(path);
            UserDefault* childStore = UserDefault::getInstance();
            for (int value = start;; ++value) {
                childStore->setIntegerForKey("key_run_count", value);
                childStore->setStringForKey("key_run_count_text", std::to_string(value));
                // Reported only after both sets have returned, so a reported value is already in
                // the file. _exit leaves without running the destructors and exit handlers copied
                // from the parent.
                if (::write(pipeFds[1], &value, sizeof(value)) != sizeof(value)) ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        // Wait for the first write to go through, then kill at a random moment after it.
        int value;
        // Blocks until the first report. The parent has closed its own copy of the write end, so a
        // child that dies early gives end of file here and not an endless wait.
        if (::read(pipeFds[0], &value, sizeof(value)) == sizeof(value)) lastReported = value;
        ::usleep(random() % 20000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Confirms that the child died by the signal and did not leave through _exit. With it gone
        // the pipe has no writer, so the loop below collects the reports still queued and then
        // stops at end of file.
        ASSERT_TRUE(WIFSIGNALED(status));
        while (::read(pipeFds[0], &value, sizeof(value)) == sizeof(value)) lastReported = value;
        ::close(pipeFds[0]);

        // Check the file itself, as the next start of the app reads it.
        LogCapture log;
        // Read before reopen, because loading a damaged file into the store would move it aside
        // and hide the damage.
        ValueMap onDisk = FileUtils::getInstance()->getValueMapFromFile(path);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        // At least one report must have come from this round, or the bounds below would only test
        // an older value.
        ASSERT_GE(lastReported, start);
        EXPECT_GE(onDisk.at("key_run_count").asInt(), lastReported);
        // A kill between the set and its report leaves the file one ahead: with 7 reported last,
        // it may hold 8.
        EXPECT_LE(onDisk.at("key_run_count").asInt(), lastReported + 1);
        // The parent's store still holds what it loaded before the fork, so it must read the file
        // again to see the child's values.
        reopen();
        EXPECT_EQ(store->getIntegerForKey("key_run_count"), onDisk.at("key_run_count").asInt());
    }
}

}  // namespace
