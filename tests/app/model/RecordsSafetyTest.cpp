// The records file's guards against lost and wrong records: a commit that fails is reported, a
// damaged file is set aside with its journal wherever the damage is found (also by a query after
// the file was opened), rows of the same second come back newest first, and a rectangle column that is not
// wholly a number counts as missing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/common/HostBridge.h"
#include "Classes/model/DBUtil.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "tests/app/FixedWallClock.h"
#include "tests/app/GameStateFixture.h"
#include "tests/support/RecordsHelpers.h"

using namespace engine;
using lianzi::test::CapturedLog;
using lianzi::test::columnOf;
using lianzi::test::writingRecord;
namespace fs = std::filesystem;

namespace {

class RecordsSafetyTest : public GameStateFixture {
protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        wallClock.setZone("UTC");
        fs::create_directories(dir / "sd");
        host->setString("getDownloadPath", dir / "sd");
        host->setString("getPackege", "org.test");
        ::detail::resetDownloadPathAttempt();
        ::detail::resetSharedDBZihistory();
        wallClock.at(2026, 3, 5, 10, 0, 0);
    }
    void TearDown() override {
        ::detail::resetSharedDBZihistory();
        AutoreleasePool::getInstance().clear();
        GameStateFixture::TearDown();
    }

    std::string dbFile() const { return dir / "sd/org.test/table_zi.db"; }

    // Enough rows for the table to take pages of its own past the first.
    void fill(DBZihistory* store, int rows = 200) {
        for (int i = 0; i < rows; ++i)
            store->addItem(writingRecord("old" + std::to_string(i), "/p/old" + std::to_string(i) + ".png"));
    }
    // Every page after the first overwritten: the catalogue reads, the table does not.
    void damagePages() {
        std::fstream f(dbFile(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4096);
        const std::string junk(8192, char(0x5a));
        f.write(junk.data(), std::streamsize(junk.size()));
    }

    FixedWallClock wallClock;
    CapturedLog log;
};

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A commit that cannot be made (another connection reads the file for longer than the wait) is no
// save: it is logged and rolled back, and the row is kept until the file is free, then added.
TEST_F(RecordsSafetyTest, ACommitThatFailsKeepsTheRowUntilTheFileIsFree) {
    const int wait = DBUtil::busyTimeoutMs();
    DBUtil::setBusyTimeoutMs(100);
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    ASSERT_TRUE(store->addItem(writingRecord("yi", "/p/1.png")));
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile().c_str(), &reader), SQLITE_OK);
    // A read transaction that has read holds its shared lock until it ends.
    ASSERT_EQ(sqlite3_exec(reader, "begin; select count(*) from table_zi;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    log.clear();
    EXPECT_TRUE(store->addItem(writingRecord("ri", "/p/2.png")));
    EXPECT_TRUE(log.has("提交事务记录失败"));
    EXPECT_TRUE(store->hasRecordOf("/p/2.png")) << "kept, not lost with the rolled-back commit";
    sqlite3_exec(reader, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    DBUtil::setBusyTimeoutMs(wait);
    // Added by the retry once the file is free (its first pause is half a second).
    DBUtil file;
    file.openDBWithPath(dbFile());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (file.searchData("select rowid from table_zi where ziHistory = '/p/2.png'").empty() &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(file.searchData("select rowid from table_zi where ziHistory = '/p/2.png'").size(), 1u);
}

// Damage that appears after the file was opened is found by the next query, which sets the file
// aside at once: the lists read empty and the next writing goes into a sound new file.
TEST_F(RecordsSafetyTest, DamageFoundByAQueryAfterOpeningSetsTheFileAside) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    fill(store);
    damagePages();
    const std::string damaged = bytesOf(dbFile());
    log.clear();
    EXPECT_EQ(store->getAllZi()->count(), 0u);
    EXPECT_TRUE(log.has("is damaged"));
    EXPECT_TRUE(bytesOf(dbFile() + ".corrupt") == damaged) << "the damaged file is kept as it was";
    // The new file answers queries before anything is written to it.
    log.clear();
    EXPECT_FALSE(store->hasRecordOf("/p/old1.png"));
    EXPECT_FALSE(log.has("查询失败"));
    EXPECT_TRUE(store->addItem(writingRecord("ri", "/p/new.png")));
    EXPECT_EQ(columnOf(store->getAllZi(), &PicInfo::keyZi), std::vector<std::string>{"ri"});
}

// A damaged file goes aside with its journal. A journal that SQLite does not play back (the one a
// persistent journal keeps after its commit, its header zeroed) is still the damaged file's: it is
// kept beside the copy, as it was, and the new file starts without one.
TEST_F(RecordsSafetyTest, ADamagedFileIsSetAsideWithItsJournal) {
    fill(DBZihistory::sharedDBZihistory());
    ::detail::resetSharedDBZihistory();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  other, "pragma journal_mode = persist; update table_zi set title = 'kept' where rowid = 1;",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    const std::string journal = bytesOf(dbFile() + "-journal");
    ASSERT_FALSE(journal.empty());
    ASSERT_EQ(journal[0], '\0') << "a journal SQLite would not play back";
    damagePages();
    const std::string damaged = bytesOf(dbFile());
    log.clear();

    DBZihistory* store = DBZihistory::sharedDBZihistory();
    EXPECT_TRUE(log.has("is damaged"));
    EXPECT_TRUE(bytesOf(dbFile() + ".corrupt") == damaged);
    EXPECT_TRUE(bytesOf(dbFile() + ".corrupt-journal") == journal) << "the journal goes with its file";
    EXPECT_FALSE(fs::exists(dbFile() + "-journal"));
    EXPECT_TRUE(store->addItem(writingRecord("ri", "/p/new.png")));
    EXPECT_EQ(columnOf(store->getAllZi(), &PicInfo::keyZi), std::vector<std::string>{"ri"});
}

// The clock counts whole seconds: rows of one second come back in the order written, newest first,
// in every list.
TEST_F(RecordsSafetyTest, RowsOfTheSameSecondComeBackNewestFirstInEveryList) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    for (const char* key : {"yi", "ri", "yue"})
        store->addItem(writingRecord(key, std::string("/p/") + key + ".png"));
    EXPECT_EQ(columnOf(store->getAllZi(), &PicInfo::keyZi), (std::vector<std::string>{"yue", "ri", "yi"}));
    EXPECT_EQ(columnOf(store->getAllItemByDate("2026/3月5日"), &PicInfo::keyZi),
              (std::vector<std::string>{"yue", "ri", "yi"}));
    store->addItem(writingRecord("ri", "/p/ri-again.png"));
    EXPECT_EQ(columnOf(store->getAllItemByZi("ri"), &PicInfo::ziHistory),
              (std::vector<std::string>{"/p/ri-again.png", "/p/ri.png"}));
    EXPECT_EQ(columnOf(store->getAllZi(), &PicInfo::keyZi), (std::vector<std::string>{"ri", "yue", "yi"}));
}

// A rectangle column holds a number only when all of its text is one ("12px", "12 ", "" do not):
// such a row shows with the store's rectangle, as rows from before the columns do.
TEST_F(RecordsSafetyTest, ARectangleColumnThatIsNotWhollyANumberCountsAsMissing) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    store->setDispRect(Rect(388, 84, 600, 600));
    const struct {
        const char* x;
        bool own;  // the row's own rectangle is used
    } cases[] = {{"12", true}, {"12.5", true}, {"12px", false}, {"12 ", false}, {"px", false}, {"", false}};
    DBUtil db;
    db.openDBWithName("table_zi");
    int n = 0;
    for (const auto& c : cases) {
        const std::string picture = "/p/" + std::to_string(n++) + ".png";
        ASSERT_TRUE(db.insertData(
            "insert into table_zi (title, keyZi, ziHistory, date, thumb, addtime, dispX, dispY, "
            "dispW, dispH) values ('t', 'k', ?, 'd', 'th', '2026-03-05 10-00-00', ?, 10, 20, 30)",
            {picture, c.x}));
    }
    Array* rows = store->getAllItemByZi("k");
    ASSERT_EQ(rows->count(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[std::size(cases) - 1 - i];  // newest first
        SCOPED_TRACE(std::string("dispX \"") + c.x + "\"");
        const Rect shown = store->displayRectOf(rows->at<PicInfo>(i));
        if (c.own)
            EXPECT_EQ(shown, Rect(std::stof(c.x), 10, 20, 30));
        else
            EXPECT_EQ(shown, Rect(388, 84, 600, 600));
    }
}

}  // namespace
