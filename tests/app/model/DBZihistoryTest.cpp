#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/common/DateUtil.h"
#include "Classes/common/HostBridge.h"
#include "Classes/model/DBUtil.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PendingRecords.h"
#include "Classes/model/PicInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/UserDefault.h"
#include "tests/app/FixedWallClock.h"
#include "tests/app/GameStateFixture.h"
#include "tests/support/RecordsHelpers.h"

using namespace engine;
using lianzi::test::CapturedLog;
using lianzi::test::columnOf;
using lianzi::test::writingRecord;

namespace {

// The first bytes of a PNG of that size: what the store reads of a saved picture.
void writePngHeader(const std::string& path, unsigned width, unsigned height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char((v >> shift) & 0xff));
    std::ofstream(path, std::ios::binary) << bytes;
}

// A store in a fresh download folder (<temp>/sd/org.test), a fixed clock in UTC and a captured log.
class RecordsTest : public GameStateFixture {
protected:
    void SetUp() override {
        GameStateFixture::SetUp();
        wallClock.setZone("UTC");
        std::filesystem::create_directories(dir / "sd");
        host->setString("getDownloadPath", dir / "sd");
        host->setString("getPackege", "org.test");
        ::detail::resetDownloadPathAttempt();
        ::detail::resetSharedDBZihistory();
        at(2026, 3, 5, 10, 0, 0);
    }
    void TearDown() override {
        ::detail::resetSharedDBZihistory();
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

    FixedWallClock wallClock;
    CapturedLog log;
};

TEST_F(RecordsTest, MissingFileIsCreatedWithAnEmptyTable) {
    ASSERT_FALSE(std::filesystem::exists(dbFile()));
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    EXPECT_TRUE(std::filesystem::exists(dbFile()));
    EXPECT_TRUE(log.has("path=" + dbFile()));
    EXPECT_EQ(store->getTableName(), "table_zi");
    EXPECT_EQ(store->getAllDate()->count(), 0u);
    EXPECT_EQ(store->getAllZi()->count(), 0u);
    EXPECT_EQ(store->getAllItemByZi("ri")->count(), 0u);
    EXPECT_EQ(store->getAllItemByDate("2026/3月5日")->count(), 0u);
    // Between operations no connection is held.
    EXPECT_FALSE(store->getDBUtil()->isOpen());
    DBUtil probe;
    probe.openDBWithName("table_zi");
    EXPECT_TRUE(probe.isExistTableByName("table_zi"));
    EXPECT_FALSE(probe.isExistTableByName("table_other"));
}

TEST_F(RecordsTest, ThreeWritingsOfOneCharacterOnOneDay) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    at(2026, 3, 5, 10, 0, 0);
    store->addItem(writingRecord("ri", "/p/1.png"));
    store->addItem(writingRecord("yue", "/p/other.png"));
    at(2026, 3, 5, 10, 0, 7);
    store->addItem(writingRecord("ri", "/p/2.png"));
    // Same second as the one before: the later row still comes first.
    PicInfo* third = writingRecord("ri", "/p/3.png");
    store->addItem(third);
    EXPECT_EQ(third->date, "2026/3月5日");

    Array* rows = store->getAllItemByZi("ri");
    EXPECT_EQ(columnOf(rows, &PicInfo::ziHistory),
              (std::vector<std::string>{"/p/3.png", "/p/2.png", "/p/1.png"}));
    for (const std::string& d : columnOf(rows, &PicInfo::date)) EXPECT_EQ(d, "2026/3月5日");
    EXPECT_EQ(columnOf(rows, &PicInfo::title), (std::vector<std::string>(3, "letter_ri")));
    EXPECT_EQ(columnOf(rows, &PicInfo::thumb),
              (std::vector<std::string>(3, "data/qiaolumen/letter_thumb/L_ri@2x~ipad.png")));

    EXPECT_EQ(columnOf(store->getAllDate(), &PicInfo::date), (std::vector<std::string>{"2026/3月5日"}));
    EXPECT_EQ(columnOf(store->getAllZi(), &PicInfo::keyZi), (std::vector<std::string>{"ri", "yue"}));
    EXPECT_EQ(store->getAllItemByDate("2026/3月5日")->count(), 4u);
    // A list record carries only its own column.
    PicInfo* day = store->getAllDate()->at<PicInfo>(0);
    EXPECT_TRUE(day->keyZi.empty());
    EXPECT_TRUE(day->ziHistory.empty());
    EXPECT_TRUE(log.has("getAllDate::start"));
    EXPECT_TRUE(log.has("getAllDate getInfo start::idx=0"));
    EXPECT_TRUE(log.has("getAllDate getInfo end::idx=0"));
    EXPECT_TRUE(log.has("getAllDate::end"));
}

// "2026/5月3日" sorts after "2026/12月1日" as text: the days must come back by time.
TEST_F(RecordsTest, DaysComeBackNewestFirstByTimeNotByText) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    at(2026, 5, 3, 8, 0, 0);
    store->addItem(writingRecord("ri", "/p/may.png"));
    at(2026, 12, 1, 8, 0, 0);
    store->addItem(writingRecord("yue", "/p/dec.png"));
    at(2027, 1, 2, 8, 0, 0);
    store->addItem(writingRecord("ri", "/p/jan.png"));

    EXPECT_EQ(columnOf(store->getAllDate(), &PicInfo::date),
              (std::vector<std::string>{"2027/1月2日", "2026/12月1日", "2026/5月3日"}));
    // A character is placed by its latest writing.
    EXPECT_EQ(columnOf(store->getAllZi(), &PicInfo::keyZi), (std::vector<std::string>{"ri", "yue"}));
    EXPECT_EQ(columnOf(store->getAllItemByDate("2026/5月3日"), &PicInfo::ziHistory),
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
    EXPECT_EQ(store->getDispRect(), Rect());
    store->setDispRect(Rect(776, 168, 1200, 1200));
    store->addItem(writingRecord("ri", "/p/1.png"));
    EXPECT_FLOAT_EQ(UserDefault::getInstance()->getFloatForKey("key_history_display_x"), 776);
    EXPECT_FLOAT_EQ(UserDefault::getInstance()->getFloatForKey("key_history_display_h"), 1200);
    // A later save with another window size moves the rectangle with it.
    store->setDispRect(Rect(388, 84, 600, 600));
    store->addItem(writingRecord("ri", "/p/small.png"));
    store->setDispRect(Rect(776, 168, 1200, 1200));
    EXPECT_FLOAT_EQ(UserDefault::getInstance()->getFloatForKey("key_history_display_w"), 600);
    store->addItem(writingRecord("ri", "/p/1.png"));

    restart();
    ::detail::resetSharedDBZihistory();
    ::detail::resetDownloadPathAttempt();
    DBZihistory* again = DBZihistory::sharedDBZihistory();
    EXPECT_NE(again, store);
    EXPECT_EQ(again->getDispRect(), Rect(776, 168, 1200, 1200));
    EXPECT_EQ(columnOf(again->getAllItemByZi("ri"), &PicInfo::ziHistory),
              (std::vector<std::string>{"/p/1.png", "/p/small.png", "/p/1.png"}));
    // Reopening leaves the existing table and its rows alone.
    again->db_open("table_zi");
    EXPECT_EQ(again->getAllItemByZi("ri")->count(), 3u);
}

// Whole-file writes of the settings store (each put in place by one rename).
class SettingsWrites : public FileOps {
public:
    explicit SettingsWrites(int& writes) : m_writes(writes) {}
    int rename(const std::string& from, const std::string& to) override {
        if (to == UserDefault::getStorePath()) ++m_writes;
        return FileOps::rename(from, to);
    }

private:
    int& m_writes;
};

TEST_F(RecordsTest, TheRectangleIsStoredInOneWriteOfTheSettingsAndOnlyWhenItChanged) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    int writes = 0;
    FileOps::install(std::make_unique<SettingsWrites>(writes));
    struct Uninstall {
        ~Uninstall() { FileOps::install(nullptr); }
    } uninstall;
    // A fresh store has none of the four keys: the first save writes them all, together.
    store->setDispRect(Rect(776, 168, 1200, 1200));
    store->addItem(writingRecord("ri", "/p/1.png"));
    EXPECT_EQ(writes, 1);
    store->addItem(writingRecord("ri", "/p/2.png"));
    EXPECT_EQ(writes, 1);
    store->setDispRect(Rect(776, 168, 600, 600));
    store->addItem(writingRecord("ri", "/p/3.png"));
    EXPECT_EQ(writes, 2);

    restart();
    UserDefault* keys = UserDefault::getInstance();
    EXPECT_FLOAT_EQ(keys->getFloatForKey("key_history_display_x"), 776);
    EXPECT_FLOAT_EQ(keys->getFloatForKey("key_history_display_y"), 168);
    EXPECT_FLOAT_EQ(keys->getFloatForKey("key_history_display_w"), 600);
    EXPECT_FLOAT_EQ(keys->getFloatForKey("key_history_display_h"), 600);
}

TEST_F(RecordsTest, AnUnopenableFileGivesEmptyListsAndLogs) {
    host->setString("getDownloadPath", dir / "missing/deeper");  // the folder cannot be made
    ::detail::resetDownloadPathAttempt();
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    PicInfo* item = writingRecord("ri", "/p/1.png");
    store->addItem(item);
    EXPECT_EQ(item->date, "2026/3月5日");  // changed all the same
    EXPECT_EQ(store->getAllDate()->count(), 0u);
    EXPECT_EQ(store->getAllZi()->count(), 0u);
    EXPECT_EQ(store->getAllItemByZi("ri")->count(), 0u);
    EXPECT_TRUE(log.has("打开数据库失败，错误码:"));
}

TEST_F(RecordsTest, FailedInsertIsRolledBackAndLogged) {
    DBZihistory::sharedDBZihistory();
    DBUtil db;
    db.openDBWithName("table_zi");
    // A statement that fails when it runs, not when it is prepared: the check refuses the value.
    db.createTable("create table checked (v check (v != 'bad'))", "checked");
    db.insertData("insert into checked (v) values (?)", {"good"});
    log.clear();
    db.insertData("insert into checked (v) values (?)", {"bad"});
    EXPECT_TRUE(log.has("插入记录失败，错误码:19"));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.searchData("select v from checked").size(), 1u);
    // Nothing is left half-open: the next insert commits normally.
    db.insertData("insert into checked (v) values (?)", {"fine"});
    EXPECT_EQ(db.searchData("select v from checked order by rowid").size(), 2u);

    // Too many values for the placeholders, or a broken statement, are logged and change nothing.
    log.clear();
    db.insertData("insert into checked (v) values (?)", {"a", "b"});
    EXPECT_TRUE(log.has("插入记录失败"));
    log.clear();
    EXPECT_TRUE(db.searchData("select v from nowhere").empty());
    EXPECT_TRUE(log.has("查询失败，错误码:1，错误原因:no such table: nowhere"));
    EXPECT_EQ(db.searchData("select v from checked").size(), 2u);
}

// A query logs one line; its columns only in verbose mode, and a value from outside is cut short.
TEST_F(RecordsTest, SearchLogsOneLineAndTheColumnsOnlyWhenVerbose) {
    DBZihistory::sharedDBZihistory();
    DBUtil db;
    db.openDBWithName("table_zi");
    const std::string query = "select ? as a, null as b, 'x' as a";
    const std::string summary = "DBUtil: 1 row(s) from " + query;
    struct Case {
        bool verbose;
        std::vector<std::string> lines;
    } cases[] = {
        {false, {"path=" + dbFile(), summary}},
        {true, {"path=" + dbFile(), "a", "50%", "b", "", "a", "x", summary}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verbose ? "verbose" : "quiet");
        DBUtil::setVerbose(c.verbose);
        log.clear();
        const std::vector<DBRow> rows = db.searchData(query, {"50%"});
        DBUtil::setVerbose(false);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].at("a"), "50%");  // the first of two equal names wins
        EXPECT_EQ(rows[0].at("b"), "");
        EXPECT_EQ(log.lines(), c.lines);
    }
    // A megabyte of text in a column (a path from outside) is logged as its first bytes, whole
    // characters only.
    const std::string huge = "字" + std::string(1 << 20, 'x');
    DBUtil::setVerbose(true);
    log.clear();
    EXPECT_EQ(db.searchData("select ? as v", {"字" + huge}).at(0).at("v"), "字" + huge);
    DBUtil::setVerbose(false);
    for (const std::string& line : log.lines()) EXPECT_LT(line.size(), DBUtil::kMaxLoggedBytes + 40);
    EXPECT_EQ(DBUtil::cutForLog("字字字").size(), 9u);
    const std::string cut = DBUtil::cutForLog(std::string(DBUtil::kMaxLoggedBytes - 1, 'a') + "字字");
    EXPECT_EQ(cut.substr(0, DBUtil::kMaxLoggedBytes - 1), std::string(DBUtil::kMaxLoggedBytes - 1, 'a'));
    EXPECT_NE(cut[DBUtil::kMaxLoggedBytes - 1], '\xe5');  // no half character
}

// The clock of the device can be set back or forward between two writings: the one written last
// still comes first, in its day, its character and the lists of days and characters.
TEST_F(RecordsTest, TheWritingAddedLastComesFirstWhateverTheClockDid) {
    struct Move {
        const char* name;
        int year, month, day, hour;
    } moves[] = {
        {"back an hour, same day", 2026, 3, 5, 9},
        {"back a day", 2026, 3, 4, 10},
        {"back a year", 2025, 3, 5, 10},
        {"forward a year", 2027, 3, 5, 10},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        ::detail::resetSharedDBZihistory();
        std::filesystem::remove(dbFile());
        DBZihistory* store = DBZihistory::sharedDBZihistory();
        at(2026, 3, 5, 10, 0, 0);
        store->addItem(writingRecord("ri", "/p/before.png"));
        store->addItem(writingRecord("yue", "/p/other.png"));
        at(move.year, move.month, move.day, move.hour, 0, 0);
        PicInfo* last = writingRecord("ri", "/p/after.png");
        store->addItem(last);
        EXPECT_EQ(columnOf(store->getAllItemByZi("ri"), &PicInfo::ziHistory),
                  (std::vector<std::string>{"/p/after.png", "/p/before.png"}));
        EXPECT_EQ(store->getAllDate()->at<PicInfo>(0)->date, last->date);
        EXPECT_EQ(store->getAllItemByDate(last->date)->at<PicInfo>(0)->ziHistory, "/p/after.png");
        EXPECT_EQ(columnOf(store->getAllZi(), &PicInfo::keyZi), (std::vector<std::string>{"ri", "yue"}));
    }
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

TEST_P(DamagedRecordsTest, IsSetAsideAndTheRecordsAreMadeAgainFromThePictures) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    store->setDispRect(Rect(388, 84, 600, 600));
    // Enough rows for several pages, so that a damaged page is one the table uses.
    for (int i = 0; i < 200; ++i)
        store->addItem(writingRecord("old" + std::to_string(i), "/p/old" + std::to_string(i) + ".png"));
    const std::string folder = dir / "sd/org.test";
    const std::string picture = folder + "/history_ri_1.png";
    std::ofstream(picture) << "a saved writing";
    // Two saved writings of earlier days, by name; the second written before the first's day.
    const std::string march4 = folder + "/history_ri4_cn_2026-3-4-9-0-0--123.png";
    const std::string march3 = folder + "/history_yue_2026-3-3-8-30-5-77.png";
    writePngHeader(march4, 1024, 768);
    writePngHeader(march3, 320, 240);  // smaller than the rectangle of the last save
    std::ofstream(folder + "/history_notes.png") << "no moment in the name";
    ::detail::resetSharedDBZihistory();
    GetParam().apply(dbFile());
    const bool regular = std::filesystem::is_regular_file(dbFile());
    const std::string damaged = regular ? fileBytes(dbFile()) : "";

    log.clear();
    DBZihistory::setCourseFiller([](PicInfo* r) { r->thumb = "thumb of " + r->keyZi; });
    store = DBZihistory::sharedDBZihistory();
    EXPECT_TRUE(store->addItem(writingRecord("ri", picture)));
    EXPECT_TRUE(log.has("is damaged")) << GetParam().name;
    EXPECT_EQ(columnOf(store->getAllZi(), &PicInfo::keyZi),
              (std::vector<std::string>{"ri", "ri4_cn", "yue"}));
    Array* remade = store->getAllItemByZi("ri4_cn");
    ASSERT_EQ(remade->count(), 1u);
    EXPECT_EQ(remade->at<PicInfo>(0)->ziHistory, march4);
    EXPECT_EQ(remade->at<PicInfo>(0)->date, "2026/3月4日");
    EXPECT_EQ(remade->at<PicInfo>(0)->thumb, "thumb of ri4_cn");
    EXPECT_EQ(remade->at<PicInfo>(0)->rect, Rect(388, 84, 600, 600));
    EXPECT_EQ(store->getAllItemByZi("yue")->at<PicInfo>(0)->rect, Rect());  // the whole picture
    EXPECT_EQ(columnOf(store->getAllDate(), &PicInfo::date),
              (std::vector<std::string>{"2026/3月5日", "2026/3月4日", "2026/3月3日"}));
    DBZihistory::setCourseFiller(nullptr);
    // A later run finds the new file sound, and the damaged one kept aside as it was.
    ::detail::resetSharedDBZihistory();
    log.clear();
    EXPECT_TRUE(DBZihistory::sharedDBZihistory()->addItem(writingRecord("yi", picture)));
    EXPECT_FALSE(log.has("is damaged"));
    EXPECT_EQ(DBZihistory::sharedDBZihistory()->getAllZi()->count(), 4u);
    if (regular) EXPECT_EQ(fileBytes(dbFile() + ".corrupt"), damaged);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(dbFile() + ".corrupt")));
    EXPECT_EQ(fileBytes(picture), "a saved writing");
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedRecordsTest,
    ::testing::Values(Damage{"garbage",
                             [](const std::string& path) {
                                 std::ofstream(path, std::ios::binary | std::ios::trunc)
                                     << std::string(5000, 'x') << "not a database";
                             }},
                      Damage{"truncated",
                             [](const std::string& path) {
                                 std::filesystem::resize_file(path,
                                                              std::filesystem::file_size(path) / 3 + 100);
                             }},
                      Damage{"cut to 5000 bytes",
                             [](const std::string& path) { std::filesystem::resize_file(path, 5000); }},
                      Damage{"a folder",
                             [](const std::string& path) {
                                 std::filesystem::remove(path);
                                 std::filesystem::create_directory(path);
                                 std::ofstream(path + "/inside") << "x";
                             }},
                      Damage{"a pipe",
                             [](const std::string& path) {
                                 std::filesystem::remove(path);
                                 ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                             }},
                      Damage{"a link to dev zero",
                             [](const std::string& path) {
                                 std::filesystem::remove(path);
                                 std::filesystem::create_symlink("/dev/zero", path);
                             }},
                      Damage{"bad pages",
                             [](const std::string& path) {
                                 // Page 2 onwards (the table's pages) overwritten; page
                                 // 1 intact.
                                 std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
                                 f.seekp(4096);
                                 const std::string junk(8192, char(0x5a));
                                 f.write(junk.data(), std::streamsize(junk.size()));
                             }}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// A pipe or a folder put in the file's place while the app runs neither blocks the next writing nor
// loses it, nor the writings before, which are made again from their pictures.
TEST_F(RecordsTest, SomethingPutInTheFilesPlaceWhileRunningIsSetAside) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> put;
        std::filesystem::file_type type;
    } cases[] = {
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         std::filesystem::file_type::fifo},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         std::filesystem::file_type::directory},
    };
    // The second is set aside beside the first: .corrupt, then .corrupt.2.
    const char* asides[] = {".corrupt", ".corrupt.2"};
    for (size_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ::detail::resetSharedDBZihistory();
        std::filesystem::remove(dbFile());
        DBZihistory* store = DBZihistory::sharedDBZihistory();
        const std::string before = dir / "sd/org.test/history_ri_2026-3-5-9-0-0-1.png";
        writePngHeader(before, 64, 48);
        EXPECT_TRUE(store->addItem(writingRecord("ri", before)));
        std::filesystem::remove(dbFile());
        c.put(dbFile());
        EXPECT_TRUE(store->addItem(writingRecord("yue", "/p/2.png")));
        EXPECT_EQ(std::filesystem::symlink_status(dbFile() + asides[i]).type(), c.type);
        EXPECT_EQ(columnOf(store->getAllZi(), &PicInfo::keyZi), (std::vector<std::string>{"yue", "ri"}));
    }
}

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
    std::thread later([&locker] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        locker.release();
    });
    EXPECT_TRUE(store->addItem(writingRecord("ri", "/p/1.png")));
    later.join();
    EXPECT_EQ(store->getAllZi()->count(), 1u);
}

// Another program holds the file for a while: every writing is recorded in the order written, at
// once, by the retries while the app runs, or by the next start when the run ends first.
TEST_F(RecordsTest, EveryWritingIsRecordedInOrderWhateverTheLockLasts) {
    enum class Freed { BeforeTheWaitEnds, WhileRunning, AfterTheRunEnded };
    struct Case {
        const char* name;
        int lockMs;  // how long the lock lasts from the first writing
        Freed freed;
    } cases[] = {
        {"shorter than the wait", 100, Freed::BeforeTheWaitEnds},
        {"longer than the wait, freed while the app runs", 900, Freed::WhileRunning},
        {"longer than the run", 0, Freed::AfterTheRunEnded},
    };
    const int wait = DBUtil::busyTimeoutMs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::detail::resetSharedDBZihistory();
        std::filesystem::remove(dbFile());
        DBUtil::setBusyTimeoutMs(c.freed == Freed::BeforeTheWaitEnds ? 2000 : 100);
        DBZihistory* store = DBZihistory::sharedDBZihistory();
        store->addItem(writingRecord("first", "/p/0.png"));
        auto locker = std::make_unique<Locker>(dbFile());
        std::thread later;
        if (c.freed != Freed::AfterTheRunEnded)
            later = std::thread([&locker, ms = c.lockMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                locker->release();
            });
        log.clear();
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(
                store->addItem(writingRecord("w" + std::to_string(i), "/p/" + std::to_string(i) + ".png")));
        if (c.freed != Freed::BeforeTheWaitEnds) {
            EXPECT_TRUE(log.has("is kept until it is free"));
            EXPECT_EQ(PendingRecords::count(dbFile()), 3u);
            // Kept on disk, one file a row, in the order they came.
            size_t files = 0;
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(dbFile() + ".pending", ec))
                files += e.path().extension() == ".row";
            EXPECT_EQ(files, 3u);
        }
        if (c.freed == Freed::AfterTheRunEnded) {
            // The run ends while the file is held; the next one finds the file free.
            ::detail::resetSharedDBZihistory();
            locker->release();
            store = DBZihistory::sharedDBZihistory();
        } else {
            later.join();
            // The retries wait half a second, then a second, then two.
            for (int i = 0; i < 100 && PendingRecords::count(dbFile()) > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(PendingRecords::count(dbFile()), 0u);
        store->addItem(writingRecord("after", "/p/4.png"));
        DBUtil db;
        db.openDBWithName("table_zi");
        std::vector<std::string> keys;
        for (const DBRow& row : db.searchData("select keyZi from table_zi order by rowid"))
            keys.push_back(row.at("keyZi"));
        EXPECT_EQ(keys, (std::vector<std::string>{"first", "w1", "w2", "w3", "after"}));
        // A lock is not damage: the file stays where it is.
        EXPECT_FALSE(std::filesystem::exists(dbFile() + ".corrupt"));
        if (std::filesystem::exists(dbFile() + ".pending"))
            EXPECT_TRUE(std::filesystem::is_empty(dbFile() + ".pending"));
    }
    DBUtil::setBusyTimeoutMs(wait);
}

// A row kept by a run that was killed after adding it but before removing its file is not added
// twice by the next start.
TEST_F(RecordsTest, AKeptRowAlreadyAddedIsNotAddedAgain) {
    const int wait = DBUtil::busyTimeoutMs();
    DBUtil::setBusyTimeoutMs(100);
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    {
        Locker locker(dbFile());
        EXPECT_TRUE(store->addItem(writingRecord("ri", "/p/1.png")));
        ::detail::resetSharedDBZihistory();
    }
    DBUtil::setBusyTimeoutMs(wait);
    // As if the kill came between the row going in and its file going away.
    std::filesystem::copy(dbFile() + ".pending", dir / "kept", std::filesystem::copy_options::recursive);
    DBZihistory::sharedDBZihistory();
    ::detail::resetSharedDBZihistory();
    std::filesystem::copy(dir / "kept", dbFile() + ".pending", std::filesystem::copy_options::recursive);
    EXPECT_EQ(columnOf(DBZihistory::sharedDBZihistory()->getAllItemByZi("ri"), &PicInfo::ziHistory),
              std::vector<std::string>{"/p/1.png"});
}

TEST_F(RecordsTest, EachRecordKeepsItsOwnRectangle) {
    DBZihistory* store = DBZihistory::sharedDBZihistory();
    store->setDispRect(Rect(388, 84, 600, 600));
    store->addItem(writingRecord("ri", "/p/small.png"));
    at(2026, 3, 5, 10, 0, 1);
    store->setDispRect(Rect(776, 168, 1200, 1200));
    store->addItem(writingRecord("ri", "/p/large.png"));

    restart();
    ::detail::resetSharedDBZihistory();
    DBZihistory* again = DBZihistory::sharedDBZihistory();
    Array* rows = again->getAllItemByZi("ri");
    ASSERT_EQ(rows->count(), 2u);
    EXPECT_EQ(rows->at<PicInfo>(0)->ziHistory, "/p/large.png");
    EXPECT_EQ(again->displayRectOf(rows->at<PicInfo>(0)), Rect(776, 168, 1200, 1200));
    EXPECT_EQ(again->displayRectOf(rows->at<PicInfo>(1)), Rect(388, 84, 600, 600));
}

// A file written by the build before rectangles were kept: six columns and the four keys.
TEST_F(RecordsTest, AFileFromTheEarlierBuildOpensAndShowsAsBefore) {
    {
        sqlite3* db = nullptr;
        std::filesystem::create_directories(dir / "sd/org.test");
        ASSERT_EQ(sqlite3_open(dbFile().c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "create table table_zi (title, keyZi, ziHistory, date, thumb, addtime);"
                     "insert into table_zi values ('letter_ri', 'ri', '/p/old.png', '2026/3月4日', "
                     "'data/t.png', '2026-03-04 09-00-00');"
                     "insert into table_zi values ('letter_yue', 'yue', '/p/older.png', '2026/3月3日', "
                     "'data/y.png', '2026-03-03 09-00-00');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    UserDefault* keys = UserDefault::getInstance();
    keys->setFloatForKey("key_history_display_x", 388);
    keys->setFloatForKey("key_history_display_y", 84);
    keys->setFloatForKey("key_history_display_w", 600);
    keys->setFloatForKey("key_history_display_h", 600);

    DBZihistory* store = DBZihistory::sharedDBZihistory();
    Array* old = store->getAllItemByZi("ri");
    ASSERT_EQ(old->count(), 1u);
    EXPECT_EQ(old->at<PicInfo>(0)->date, "2026/3月4日");
    EXPECT_EQ(store->displayRectOf(old->at<PicInfo>(0)), Rect(388, 84, 600, 600));

    // A save at another window size moves the shared rectangle; the old rows keep the one they
    // were shown with, now their own, through later runs too.
    store->setDispRect(Rect(776, 168, 1200, 1200));
    EXPECT_TRUE(store->addItem(writingRecord("ri", "/p/new.png")));
    restart();
    ::detail::resetSharedDBZihistory();
    store = DBZihistory::sharedDBZihistory();
    EXPECT_EQ(store->getDispRect(), Rect(776, 168, 1200, 1200));
    Array* both = store->getAllItemByZi("ri");
    ASSERT_EQ(both->count(), 2u);
    EXPECT_EQ(both->at<PicInfo>(0)->rect, Rect(776, 168, 1200, 1200));
    for (PicInfo* oldRow : {both->at<PicInfo>(1), store->getAllItemByZi("yue")->at<PicInfo>(0)}) {
        SCOPED_TRACE(oldRow->ziHistory);
        EXPECT_EQ(oldRow->rect, Rect(388, 84, 600, 600));
        EXPECT_EQ(store->displayRectOf(oldRow), Rect(388, 84, 600, 600));
    }
    // An earlier build still reads the file: its columns and its query are as they were.
    DBUtil db;
    db.openDBWithName("table_zi");
    const std::vector<DBRow> rows =
        db.searchData("select title, keyZi, ziHistory, date, thumb, addtime from table_zi order by rowid");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("ziHistory"), "/p/old.png");
    EXPECT_EQ(rows[2].at("ziHistory"), "/p/new.png");
}

}  // namespace
