/*
 * Drives a history store kept in an SQLite file and checks the rows it returns, the file on disk,
 * the settings keys and the captured log lines. Each test starts from its own folder, and dropping
 * the shared store and asking for it again stands in for a new run of the program. Writings go in
 * through addItem(), which stamps them from the fixed clock, and come back as arrays of PicInfo,
 * newest first. The later tests go beneath the store with DBUtil, raw sqlite3 handles or plain
 * file writes to set up failures, damage, locks and an older table.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/common/DateUtil.h"
#include "Classes/common/HostBridge.h"
#include "Classes/model/DBUtil.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/UserDefault.h"
#include "tests/app/FixedWallClock.h"
#include "tests/app/GameStateFixture.h"

using namespace engine;

namespace {

// A store in a fresh download folder (<temp>/sd/org.test), a fixed clock in UTC and a captured log.
class RecordsTest : public GameStateFixture {
protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        wallClock.setZone("UTC");
        // Only sd is made here. The org.test folder below it is left to the code under test, so a
        // test begins with neither that folder nor the database file.
        std::filesystem::create_directories(dir / "sd");
        host->setString("getDownloadPath", dir / "sd");
        host->setString("getPackege", "org.test");
        ::detail::resetDownloadPathAttempt();
        ::detail::resetSharedDBZihistory();
        // The sink captures this object, so TearDown() has to remove it before the fixture is
        // destroyed.
        setLogSink([this](const std::string& line) { log.push_back(line); });
        // Tests that never call at() therefore see their rows dated 2026/3月5日.
        at(2026, 3, 5, 10, 0, 0);
    }
    // The store goes first, while the log sink and the base fixture are still in place. The pool
    // is emptied before the base class takes its own state down.
    void TearDown() override {
        ::detail::resetSharedDBZihistory();
        setLogSink(nullptr);
        AutoreleasePool::getInstance().clear();
        GameStateFixture::TearDown();
    }

    // Time moves only through this call, so two writings added without a call between them share
    // the same second.
    void at(int year, int month, int day, int hour, int minute, int second) {
        wallClock.at(year, month, day, hour, minute, second);
    }

    // Has to equal the path the store builds from the two host strings, since the tests compare it
    // with the logged path and damage or lock the file through it.
    std::string dbFile() const { return dir / "sd/org.test/table_zi.db"; }

    // Leaves date and rect unset, because addItem() supplies the date. The record belongs to the
    // autorelease pool, so the pointer is good only until the pool is cleared.
    static PicInfo* writing(const std::string& keyZi, const std::string& picture) {
        PicInfo* item = PicInfo::create();
        item->keyZi = keyZi;
        item->title = "letter_" + keyZi;
        item->ziHistory = picture;
        item->thumb = "data/qiaolumen/letter_thumb/L_" + keyZi + "@2x~ipad.png";
        return item;
    }

    // Keeps the order of the rows, so one comparison with a literal vector checks their number,
    // order and content together. Every element must be a PicInfo, as the result of at() is
    // dereferenced unchecked.
    static std::vector<std::string> field(Array* items, std::string PicInfo::*member) {
        std::vector<std::string> out;
        for (size_t i = 0; i < items->count(); ++i) out.push_back(items->at<PicInfo>(i)->*member);
        return out;
    }

    // Matches part of a line among those since the last log.clear(), so a test that expects a
    // message to be absent has to clear the log first.
    bool logged(const std::string& text) const {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    FixedWallClock wallClock;
    std::vector<std::string> log;
};

TEST_F(RecordsTest, MissingFileIsCreatedWithAnEmptyTable) {
    ASSERT_FALSE(std::filesystem::exists(dbFile()));
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    EXPECT_TRUE(std::filesystem::exists(dbFile()));
    EXPECT_TRUE(logged("path=" + dbFile()));
    EXPECT_EQ(store->getTableName(), "table_zi");
    EXPECT_EQ(store->getAllDate()->count(), 0u);
    EXPECT_EQ(store->getAllZi()->count(), 0u);
    EXPECT_EQ(store->getAllItemByZi("ri")->count(), 0u);
    EXPECT_EQ(store->getAllItemByDate("2026/3月5日")->count(), 0u);
    // Between operations no connection is held.
    EXPECT_FALSE(store->getDBUtil()->isOpen());
    // A second connection, separate from the store's, shows that the table is in the file itself.
    // It has to be opened first because the table test answers false without a connection.
    DBUtil probe;
    probe.openDBWithName("table_zi");
    EXPECT_TRUE(probe.isExistTableByName("table_zi"));
    EXPECT_FALSE(probe.isExistTableByName("table_other"));
}

TEST_F(RecordsTest, ThreeWritingsOfOneCharacterOnOneDay) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    at(2026, 3, 5, 10, 0, 0);
    store->addItem(writing("ri", "/p/1.png"));
    store->addItem(writing("yue", "/p/other.png"));
    at(2026, 3, 5, 10, 0, 7);
    store->addItem(writing("ri", "/p/2.png"));
    // Same second as the one before: the later row still comes first.
    PicInfo* third = writing("ri", "/p/3.png");
    store->addItem(third);
    // addItem() writes the date into the caller's own record as well as into the row.
    EXPECT_EQ(third->date, "2026/3月5日");

    // The times are 10:00:00 for picture 1 and 10:00:07 for pictures 2 and 3. Time alone would
    // leave the last two tied, so the order of insertion has to decide between them.
    Array* rows = store->getAllItemByZi("ri");
    EXPECT_EQ(field(rows, &PicInfo::ziHistory),
              (std::vector<std::string>{"/p/3.png", "/p/2.png", "/p/1.png"}));
    for (const std::string& d : field(rows, &PicInfo::date)) EXPECT_EQ(d, "2026/3月5日");
    EXPECT_EQ(field(rows, &PicInfo::title), (std::vector<std::string>(3, "letter_ri")));
    EXPECT_EQ(field(rows, &PicInfo::thumb),
              (std::vector<std::string>(3, "data/qiaolumen/letter_thumb/L_ri@2x~ipad.png")));

    EXPECT_EQ(field(store->getAllDate(), &PicInfo::date), (std::vector<std::string>{"2026/3月5日"}));
    // Four rows give two entries, one for each character. The last ri is from 10:00:07 and yue
    // from 10:00:00, so ri leads.
    EXPECT_EQ(field(store->getAllZi(), &PicInfo::keyZi), (std::vector<std::string>{"ri", "yue"}));
    EXPECT_EQ(store->getAllItemByDate("2026/3月5日")->count(), 4u);
    // A list record carries only its own column.
    PicInfo* day = store->getAllDate()->at<PicInfo>(0);
    EXPECT_TRUE(day->keyZi.empty());
    EXPECT_TRUE(day->ziHistory.empty());
    EXPECT_TRUE(logged("getAllDate::start"));
    EXPECT_TRUE(logged("getAllDate getInfo start::idx=0"));
    EXPECT_TRUE(logged("getAllDate getInfo end::idx=0"));
    EXPECT_TRUE(logged("getAllDate::end"));
}

// "2026/5月3日" sorts after "2026/12月1日" as text: the days must come back by time.
TEST_F(RecordsTest, DaysComeBackNewestFirstByTimeNotByText) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    at(2026, 5, 3, 8, 0, 0);
    store->addItem(writing("ri", "/p/may.png"));
    at(2026, 12, 1, 8, 0, 0);
    store->addItem(writing("yue", "/p/dec.png"));
    at(2027, 1, 2, 8, 0, 0);
    store->addItem(writing("ri", "/p/jan.png"));

    // ri was written in May and again in January, yue in December. The January row puts ri ahead
    // of yue in the character list, although its first writing is the oldest row.
    EXPECT_EQ(field(store->getAllDate(), &PicInfo::date),
              (std::vector<std::string>{"2027/1月2日", "2026/12月1日", "2026/5月3日"}));
    // A character is placed by its latest writing.
    EXPECT_EQ(field(store->getAllZi(), &PicInfo::keyZi), (std::vector<std::string>{"ri", "yue"}));
    EXPECT_EQ(field(store->getAllItemByDate("2026/5月3日"), &PicInfo::ziHistory),
              (std::vector<std::string>{"/p/may.png"}));
}

// Each text goes through every stored text field. It comes back unchanged only if values are bound
// to placeholders instead of being pasted into the SQL, and if logging them does not treat the
// percent signs as a format.
TEST_F(RecordsTest, QuotesApostrophesAndPercentSignsRoundTrip) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    const std::vector<std::string> texts = {
        "it's",          "say \"hi\"",
        "100% %s %d %n", "x'); drop table table_zi; --",
        "\" or 1=1 --",  "中文/路径 'a' \"b\" %",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        PicInfo* item = PicInfo::create();
        item->title = "t " + text;
        item->keyZi = "k " + text;
        item->ziHistory = "/p/" + text + ".png";
        item->thumb = "th " + text;
        store->addItem(item);

        Array* rows = store->getAllItemByZi("k " + text);
        // Stops here when the row is not found, because the next line dereferences the first one.
        ASSERT_EQ(rows->count(), 1u);
        PicInfo* back = rows->at<PicInfo>(0);
        EXPECT_EQ(back->title, "t " + text);
        EXPECT_EQ(back->keyZi, "k " + text);
        EXPECT_EQ(back->ziHistory, "/p/" + text + ".png");
        EXPECT_EQ(back->thumb, "th " + text);
    }
    // The six texts give six different characters, all on one day. The count also shows that the
    // text holding a drop statement was stored as data and the table is still there.
    EXPECT_EQ(store->getAllZi()->count(), texts.size());
    EXPECT_EQ(store->getAllItemByDate("2026/3月5日")->count(), texts.size());
    // A date that looks like a wildcard matches nothing.
    EXPECT_EQ(store->getAllItemByDate("%")->count(), 0u);
    // Pasted into a query this text would make the condition true for every row. As a bound value
    // it is just a character name that no row has.
    EXPECT_EQ(store->getAllItemByZi("' or '1'='1")->count(), 0u);
}

TEST_F(RecordsTest, RecordsAndRectangleSurviveARestart) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    // With none of the four settings keys written yet, the rectangle starts out empty.
    EXPECT_EQ(store->getDispRect(), Rect());
    store->setDispRect(Rect(776, 168, 1200, 1200));
    store->addItem(writing("ri", "/p/1.png"));
    // Saving a writing also stores the current rectangle under the settings keys, which is how it
    // outlives the process.
    EXPECT_FLOAT_EQ(UserDefault::getInstance()->getFloatForKey("key_history_display_x"), 776);
    EXPECT_FLOAT_EQ(UserDefault::getInstance()->getFloatForKey("key_history_display_h"), 1200);
    // A later save with another window size moves the rectangle with it.
    store->setDispRect(Rect(388, 84, 600, 600));
    store->addItem(writing("ri", "/p/small.png"));
    store->setDispRect(Rect(776, 168, 1200, 1200));
    // setDispRect() alone does not touch the keys: the width is still the 600 of the last save,
    // although the current rectangle is already 1200 wide. The addItem() below writes the new
    // value.
    EXPECT_FLOAT_EQ(UserDefault::getInstance()->getFloatForKey("key_history_display_w"), 600);
    store->addItem(writing("ri", "/p/1.png"));

    restart();
    ::detail::resetSharedDBZihistory();
    ::detail::resetDownloadPathAttempt();
    // From here on only the new pointer may be used, as the reset has dropped the earlier store.
    // The old one serves merely as an address to compare with.
    DBZihistory* again = DBZihistory::sharedDBZihistory();
    EXPECT_NE(again, store);
    EXPECT_EQ(again->getDispRect(), Rect(776, 168, 1200, 1200));
    EXPECT_EQ(field(again->getAllItemByZi("ri"), &PicInfo::ziHistory),
              (std::vector<std::string>{"/p/1.png", "/p/small.png", "/p/1.png"}));
    // Reopening leaves the existing table and its rows alone.
    again->db_open("table_zi");
    EXPECT_EQ(again->getAllItemByZi("ri")->count(), 3u);
}

TEST_F(RecordsTest, AnUnopenableFileGivesEmptyListsAndLogs) {
    host->setString("getDownloadPath", dir / "missing/deeper");  // the folder cannot be made
    ::detail::resetDownloadPathAttempt();
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    PicInfo* item = writing("ri", "/p/1.png");
    store->addItem(item);
    EXPECT_EQ(item->date, "2026/3月5日");  // changed all the same
    // Even without a database the lists must be real, empty arrays and not null, since callers use
    // count() directly.
    EXPECT_EQ(store->getAllDate()->count(), 0u);
    EXPECT_EQ(store->getAllZi()->count(), 0u);
    EXPECT_EQ(store->getAllItemByZi("ri")->count(), 0u);
    EXPECT_TRUE(logged("打开数据库失败，错误码:"));
}

TEST_F(RecordsTest, FailedInsertIsRolledBackAndLogged) {
    // Asked for only for its effect: it creates the folder and the database file that the separate
    // DBUtil opens next.
    DBZihistory::sharedDBZihistory();
    DBUtil db;
    db.openDBWithName("table_zi");
    // A statement that fails when it runs, not when it is prepared: the check refuses the value.
    db.createTable("create table checked (v check (v != 'bad'))", "checked");
    db.insertData("insert into checked (v) values (?)", {"good"});
    log.clear();
    db.insertData("insert into checked (v) values (?)", {"bad"});
    // 19 is SQLite's code for a violated constraint, so the failure comes from the check and not
    // from preparing the statement.
    EXPECT_TRUE(logged("插入记录失败，错误码:19"));
    // insertData() closes its connection on the failing path too. The search that follows works
    // all the same, because DBUtil remembers the name and opens the file again.
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.searchData("select v from checked").size(), 1u);
    // Nothing is left half-open: the next insert commits normally.
    db.insertData("insert into checked (v) values (?)", {"fine"});
    EXPECT_EQ(db.searchData("select v from checked order by rowid").size(), 2u);

    // Too many values for the placeholders, or a broken statement, are logged and change nothing.
    log.clear();
    // Two values for one placeholder must be refused as a whole. Storing just the first would make
    // the final count 3 instead of 2.
    db.insertData("insert into checked (v) values (?)", {"a", "b"});
    EXPECT_TRUE(logged("插入记录失败"));
    log.clear();
    EXPECT_TRUE(db.searchData("select v from nowhere").empty());
    EXPECT_TRUE(logged("查询失败，错误码:1，错误原因:no such table: nowhere"));
    EXPECT_EQ(db.searchData("select v from checked").size(), 2u);
}

TEST_F(RecordsTest, SearchLogsEachColumnAndReadsNullAsEmpty) {
    DBZihistory::sharedDBZihistory();
    DBUtil db;
    db.openDBWithName("table_zi");
    log.clear();
    const std::vector<DBRow> rows = db.searchData("select ? as a, null as b, 'x' as a", {"50%"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("a"), "50%");  // the first of two equal names wins
    EXPECT_EQ(rows[0].at("b"), "");
    // The log was cleared after openDBWithName(), so the path line comes from searchData() opening
    // the file itself. Then each column gives its name and its value, including the second a,
    // whose value is logged but not kept in the row.
    EXPECT_EQ(log, (std::vector<std::string>{"path=" + dbFile(), "a", "50%", "b", "", "a", "x"}));
}

// An object that was never opened answers false instead of failing, and closing it reports
// success.
TEST_F(RecordsTest, TableTestNeedsAnOpenConnection) {
    DBUtil db;
    EXPECT_FALSE(db.isExistTableByName("table_zi"));
    EXPECT_EQ(db.closeDB(), 0);
}

// ---- Damaged files, locks, files from an earlier build ------------------------------------------

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Ways a file can be damaged, each applied to a store that already holds rows.
struct Damage {
    const char* name;
    // Called with the database path while no store is alive, so no open connection can write over
    // the damage.
    std::function<void(const std::string& path)> apply;
};

class DamagedRecordsTest : public RecordsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedRecordsTest, IsSetAsideAndANewFileTakesTheNextWritings) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    // Enough rows for several pages, so that a damaged page is one the table uses.
    for (int i = 0; i < 200; ++i)
        store->addItem(writing("old" + std::to_string(i), "/p/old" + std::to_string(i) + ".png"));
    // The picture lies beside the database. It must survive untouched when the damaged file is
    // moved away.
    const std::string picture = dir / "sd/org.test/history_ri_1.png";
    std::ofstream(picture) << "a saved writing";
    ::detail::resetSharedDBZihistory();
    GetParam().apply(dbFile());
    // Taken before the store sees the file, to be compared with the .corrupt copy at the end.
    const std::string damaged = fileBytes(dbFile());

    log.clear();
    store = DBZihistory::sharedDBZihistory();
    // Success here means the row reached the replacement file, not merely that the damage was
    // noticed. The 200 old rows are not carried over, so the list below holds ri alone.
    EXPECT_TRUE(store->addItem(writing("ri", picture)));
    EXPECT_TRUE(logged("is damaged")) << GetParam().name;
    EXPECT_EQ(field(store->getAllZi(), &PicInfo::keyZi), std::vector<std::string>{"ri"});
    // A later run finds the new file sound, and the damaged one kept aside as it was.
    ::detail::resetSharedDBZihistory();
    log.clear();
    EXPECT_TRUE(DBZihistory::sharedDBZihistory()->addItem(writing("yi", picture)));
    EXPECT_FALSE(logged("is damaged"));
    EXPECT_EQ(DBZihistory::sharedDBZihistory()->getAllZi()->count(), 2u);
    EXPECT_EQ(fileBytes(dbFile() + ".corrupt"), damaged);
    EXPECT_EQ(fileBytes(picture), "a saved writing");
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedRecordsTest,
                         ::testing::Values(Damage{"garbage",
                                                  [](const std::string& path) {
                                                      std::ofstream(path, std::ios::binary | std::ios::trunc)
                                                          << std::string(5000, 'x') << "not a database";
                                                  }},
                                           Damage{"truncated",
                                                  [](const std::string& path) {
                                                      // Keeps the header but loses later pages, and the
                                                      // cut does not fall on a page boundary. For example,
                                                      // 24576 bytes become 8192 + 100 = 8292.
                                                      std::filesystem::resize_file(
                                                          path, std::filesystem::file_size(path) / 3 + 100);
                                                  }},
                                           Damage{"bad pages",
                                                  [](const std::string& path) {
                                                      // Page 2 onwards (the table's pages) overwritten; page
                                                      // 1 intact.
                                                      std::fstream f(path, std::ios::binary | std::ios::in |
                                                                               std::ios::out);
                                                      // With pages of 4096 bytes this is the start of page
                                                      // 2, and the 8192 bytes of junk cover pages 2 and 3.
                                                      // The stream is opened for reading as well as
                                                      // writing because writing alone would empty the
                                                      // file.
                                                      f.seekp(4096);
                                                      const std::string junk(8192, char(0x5a));
                                                      f.write(junk.data(), std::streamsize(junk.size()));
                                                  }}),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // Test names may hold only letters, digits and underscores, so "bad
                             // pages" becomes "bad_pages".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// Holds a write lock on the file from another connection, as a second copy or a backup would.
class Locker {
public:
    // "begin exclusive" takes the lock at once, where a plain begin would wait for the first
    // statement. The lock lasts until release() commits.
    explicit Locker(const std::string& path) {
        sqlite3_open(path.c_str(), &m_db);
        sqlite3_exec(m_db, "begin exclusive", nullptr, nullptr, nullptr);
    }
    // May be called twice: the null handle makes the destructor's call do nothing after a test has
    // already released the lock.
    void release() {
        if (!m_db) return;
        sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    ~Locker() { release(); }

private:
    sqlite3* m_db = nullptr;
};

TEST_F(RecordsTest, ABrieflyLockedFileIsWaitedFor) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    Locker locker(dbFile());
    // The lock is given up after 300 ms from another thread, since this one is held inside
    // addItem(). The insert succeeds only if the configured wait is longer than that.
    std::thread later([&locker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        locker.release();
    });
    EXPECT_TRUE(store->addItem(writing("ri", "/p/1.png")));
    // The thread uses locker by reference, so it has to finish before locker goes out of scope.
    later.join();
    EXPECT_EQ(store->getAllZi()->count(), 1u);
}

TEST_F(RecordsTest, AFileLockedForLongerThanTheWaitRefusesTheRowAndSaysWhy) {
    // The wait is a static setting shared by every DBUtil, so it is saved here and put back for
    // later tests. 100 ms keeps the refusal quick.
    const int wait = DBUtil::busyTimeoutMs();
    DBUtil::setBusyTimeoutMs(100);
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    {
        // The inner block ends the lock through the destructor, which lets the insert further down
        // succeed.
        Locker locker(dbFile());
        log.clear();
        EXPECT_FALSE(store->addItem(writing("ri", "/p/1.png")));
    }
    DBUtil::setBusyTimeoutMs(wait);
    EXPECT_TRUE(logged("database is locked"));
    // A lock is not damage: the file stays where it is, with what it holds.
    EXPECT_FALSE(std::filesystem::exists(dbFile() + ".corrupt"));
    EXPECT_TRUE(store->addItem(writing("yi", "/p/2.png")));
    // Only yi is there: the refused row was reported to the caller and not kept back for a later
    // attempt.
    EXPECT_EQ(field(store->getAllZi(), &PicInfo::keyZi), std::vector<std::string>{"yi"});
}

TEST_F(RecordsTest, EachRecordKeepsItsOwnRectangle) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    store->setDispRect(Rect(388, 84, 600, 600));
    store->addItem(writing("ri", "/p/small.png"));
    at(2026, 3, 5, 10, 0, 1);
    store->setDispRect(Rect(776, 168, 1200, 1200));
    store->addItem(writing("ri", "/p/large.png"));

    restart();
    ::detail::resetSharedDBZihistory();
    DBZihistory* again = DBZihistory::sharedDBZihistory();
    Array* rows = again->getAllItemByZi("ri");
    ASSERT_EQ(rows->count(), 2u);
    EXPECT_EQ(rows->at<PicInfo>(0)->ziHistory, "/p/large.png");
    EXPECT_EQ(again->displayRectOf(rows->at<PicInfo>(0)), Rect(776, 168, 1200, 1200));
    // The settings keys hold the last saved rectangle, 776 by 168. Getting 388 by 84 for the older
    // row shows that the value comes from the row itself.
    EXPECT_EQ(again->displayRectOf(rows->at<PicInfo>(1)), Rect(388, 84, 600, 600));
}

// A file written by the build before rectangles were kept: six columns and the four keys.
TEST_F(RecordsTest, AFileFromTheEarlierBuildOpensAndShowsAsBefore) {
    {
        sqlite3* db = nullptr;
        // The store has not run yet in this test, so the folder has to be made by hand before
        // SQLite can create a file in it.
        std::filesystem::create_directories(dir / "sd/org.test");
        ASSERT_EQ(sqlite3_open(dbFile().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "create table table_zi (title, keyZi, ziHistory, date, thumb, addtime);"
                     "insert into table_zi values ('letter_ri', 'ri', '/p/old.png', '2026/3月4日', "
                     "'data/t.png', '2026-03-04 09-00-00');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Written before the store is first asked for, so that it finds them as left by a previous
    // run.
    UserDefault* keys = UserDefault::getInstance();
    keys->setFloatForKey("key_history_display_x", 388);
    keys->setFloatForKey("key_history_display_y", 84);
    keys->setFloatForKey("key_history_display_w", 600);
    keys->setFloatForKey("key_history_display_h", 600);

    DBZihistory* store = DBZihistory::sharedDBZihistory();
    Array* old = store->getAllItemByZi("ri");
    ASSERT_EQ(old->count(), 1u);
    EXPECT_EQ(old->at<PicInfo>(0)->date, "2026/3月4日");
    // The row has no rectangle of its own, so the one from the settings keys is used for it.
    EXPECT_EQ(store->displayRectOf(old->at<PicInfo>(0)), Rect(388, 84, 600, 600));

    // The new row keeps its own rectangle; the old one still has none of its own.
    store->setDispRect(Rect(776, 168, 1200, 1200));
    EXPECT_TRUE(store->addItem(writing("ri", "/p/new.png")));
    Array* both = store->getAllItemByZi("ri");
    ASSERT_EQ(both->count(), 2u);
    // The new row comes first because its time, 5 March at 10:00, is later than the old row's 4
    // March at 09:00.
    EXPECT_EQ(both->at<PicInfo>(0)->rect, Rect(776, 168, 1200, 1200));
    EXPECT_EQ(both->at<PicInfo>(1)->rect, Rect());
    // An earlier build still reads the file: its columns and its query are as they were.
    DBUtil db;
    db.openDBWithName("table_zi");
    // Naming the six columns keeps the query independent of columns added since. Ordering by rowid
    // gives the order of insertion, so the old row is first here.
    const std::vector<DBRow> rows =
        db.searchData("select title, keyZi, ziHistory, date, thumb, addtime from table_zi order by rowid");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("ziHistory"), "/p/old.png");
    EXPECT_EQ(rows[1].at("ziHistory"), "/p/new.png");
}

}  // namespace
