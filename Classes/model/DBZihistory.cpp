#include "Classes/model/DBZihistory.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <tuple>

#include "Classes/GameKeys.h"
#include "Classes/common/DateUtil.h"
#include "Classes/model/PicInfo.h"
#include "Classes/model/RecordsWorker.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

using namespace engine;

namespace {
DBZihistory* s_shared = nullptr;  // one reference held for the run
std::function<void(PicInfo*)> s_courseFiller;
constexpr const char* kColumns = "title, keyZi, ziHistory, date, thumb, addtime, dispX, dispY, dispW, dispH";

// The rectangle of the handwriting in a row's own picture, added after the first six columns.
constexpr const char* kRectColumns[] = {"dispX", "dispY", "dispW", "dispH"};

// Six significant digits with no trailing zeros: 320 becomes "320" and 12.345678 becomes
// "12.3457". numberOf reads such text back, so a rectangle may return slightly rounded.
std::string numberText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

// A column's number, or false when it is empty (rows from before the column) or not a number.
bool numberOf(const DBRow& row, const char* column, float& out) {
    auto it = row.find(column);
    if (it == row.end() || it->second.empty()) return false;
    char* end = nullptr;
    out = std::strtof(it->second.c_str(), &end);
    return end && *end == '\0';
}

// A saved picture's name, "history_<keyZi>_<Y-M-D-h-m-s-L>.png": its character and moment.
struct PictureName {
    std::string keyZi;
    int part[6] = {};  // year, month, day, hour, minute, second
    long long millis = 0;
};
bool parsePictureName(const std::string& name, PictureName& out) {
    const std::string prefix = "history_", suffix = ".png";
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stem = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const size_t cut = stem.rfind('_');
    if (cut == std::string::npos || cut == 0) return false;
    out.keyZi = stem.substr(0, cut);
    const std::string time = stem.substr(cut + 1);
    long long millis = 0;
    int used = 0;
    if (std::sscanf(time.c_str(), "%d-%d-%d-%d-%d-%d-%lld%n", &out.part[0], &out.part[1], &out.part[2],
                    &out.part[3], &out.part[4], &out.part[5], &millis, &used) != 7 ||
        size_t(used) != time.size())
        return false;
    out.millis = millis;
    return out.part[1] >= 1 && out.part[1] <= 12 && out.part[2] >= 1 && out.part[2] <= 31;
}

// A PNG's size from its header; false when the file is not a PNG.
bool pngSize(const std::string& path, int& width, int& height) {
    unsigned char h[24];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G')
        return false;
    width = int((h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19]);
    height = int((h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23]);
    return width > 0 && height > 0;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
}  // namespace

DBZihistory* DBZihistory::sharedDBZihistory() {
    if (!s_shared) {
        s_shared = create();
        // create() returns an autoreleased object; without this reference the pool would free it
        // while s_shared still points to it.
        s_shared->retain();
        s_shared->db_open(kTableName);
    }
    return s_shared;
}

namespace detail {
void resetSharedDBZihistory() {
    // What the last run posted is done, and the rows it kept are known only from their files.
    RecordsWorker::waitUntilIdle();
    PendingRecords::detail::forget();
    if (s_shared) s_shared->release();
    s_shared = nullptr;
}
}  // namespace detail

void DBZihistory::openSharedInBackground() {
    if (s_shared) return;
    s_shared = create();
    s_shared->retain();
    s_shared->m_tableName = kTableName;
    // The path is fixed here (the host is asked on the main thread); the file is touched on the
    // worker only.
    const std::string path = DBUtil::pathForName(kTableName);
    s_shared->m_db->setTableSchema(s_shared->createStatement(), kTableName);
    s_shared->m_db->setPath(path);
    const PendingRecords::Target target = s_shared->target();
    const Rect dispRect = s_shared->getDispRect();
    RecordsWorker::post([target, dispRect] {
        DBUtil db;
        db.setPath(target.path);
        openFile(db, target, dispRect);
    });
}

void DBZihistory::setCourseFiller(std::function<void(PicInfo*)> filler) {
    s_courseFiller = std::move(filler);
}

DBZihistory* DBZihistory::create() {
    return createAndInit<DBZihistory>();
}

bool DBZihistory::init() {
    UserDefault* store = UserDefault::getInstance();
    // Keys never written read as 0, which leaves a rectangle without size, meaning the whole
    // picture.
    setDispRect(Rect(store->getFloatForKey(kKeyHistoryDisplayX), store->getFloatForKey(kKeyHistoryDisplayY),
                     store->getFloatForKey(kKeyHistoryDisplayW), store->getFloatForKey(kKeyHistoryDisplayH)));
    m_db = std::make_unique<DBUtil>();
    return true;
}

DBZihistory::~DBZihistory() = default;

// The same name serves as file name and table name. It is joined into the SQL text because SQLite
// cannot bind an identifier, so it must be a plain identifier and never user input. It is stored
// first, as db_createtable builds its statement from it.
void DBZihistory::db_open(const std::string& name) {
    m_tableName = name;
    m_db->openDBWithName(name);
    db_createtable();
}

std::string DBZihistory::createStatement() const {
    // Untyped columns, every value stored as text; the implicit row number is the only key.
    return "create table if not exists " + m_tableName + " (" + kColumns + ")";
}

PendingRecords::Target DBZihistory::target() const {
    PendingRecords::Target t;
    t.path = m_db->getPath();
    t.createStatement = createStatement();
    t.tableName = m_tableName;
    t.insertStatement =
        "insert into " + m_tableName + " (" + kColumns + ") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    t.insertOnceStatement = "insert into " + m_tableName + " (" + kColumns +
                            ") select ?, ?, ?, ?, ?, ?, ?, ?, ?, ? where not exists (select 1 from " +
                            m_tableName + " where ziHistory = ?)";
    return t;
}

void DBZihistory::db_createtable() {
    openFile(*m_db, target(), getDispRect());
}

void DBZihistory::openFile(DBUtil& db, const PendingRecords::Target& target, const Rect& dispRect) {
    const int setAsideBefore = db.setAsideCount();
    db.createTable(target.createStatement, target.tableName);
    addMissingColumns(db, target.tableName, dispRect);
    if (db.setAsideCount() != setAsideBefore) rebuildFromPictures(db, target, dispRect);
    PendingRecords::resume(target);
}

void DBZihistory::addMissingColumns(DBUtil& db, const std::string& table, const Rect& dispRect) {
    std::vector<DBRow> columns = db.searchData("select name from pragma_table_info(?)", {table});
    if (columns.empty()) return;  // no table (the file could not be opened)
    std::vector<std::string> missing;
    for (const char* column : kRectColumns) {
        bool present = false;
        for (const DBRow& c : columns) present = present || c.at("name") == column;
        if (!present) missing.push_back(column);
    }
    if (missing.empty()) return;
    // One transaction: the columns and the old rows' rectangles, or nothing (the next open tries
    // again). The old rows were shown with the shared rectangle as it stands now; a later save at
    // another window size changes that one, not theirs. Without one (never saved) they keep none
    // and show their whole picture.
    DBUtil once;
    once.openDBWithPath(db.getPath());
    bool ok = once.beginTransaction() == 0;
    for (const std::string& column : missing)
        ok = ok && once.executeOn("alter table " + table + " add column " + column, {},
                                  "添加列失败，错误码:%d，错误原因:%s\n");
    if (ok && dispRect.size.width > 0 && dispRect.size.height > 0)
        ok = once.executeOn("update " + table + " set dispX = ?, dispY = ?, dispW = ?, dispH = ?",
                            {numberText(dispRect.origin.x), numberText(dispRect.origin.y),
                             numberText(dispRect.size.width), numberText(dispRect.size.height)},
                            "更新记录失败，错误码:%d，错误原因:%s\n");
    once.comitTransaction(ok ? 0 : 1);
    log("DBZihistory: rectangle columns added to %s%s", table.c_str(), ok ? "" : " failed");
}

int DBZihistory::rebuildFromPictures(DBUtil& db, const PendingRecords::Target& target, const Rect& dispRect) {
    const std::string folder = folderOf(target.path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::pair<PictureName, std::string>> pictures;
    while (dirent* e = ::readdir(dir)) {
        PictureName name;
        if (parsePictureName(e->d_name, name)) pictures.emplace_back(name, folder + "/" + e->d_name);
    }
    ::closedir(dir);
    // Oldest first, so that the row numbers keep the order they were written in.
    std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
        const PictureName &x = a.first, &y = b.first;
        return std::tie(x.part[0], x.part[1], x.part[2], x.part[3], x.part[4], x.part[5], x.millis,
                        a.second) <
               std::tie(y.part[0], y.part[1], y.part[2], y.part[3], y.part[4], y.part[5], y.millis, b.second);
    });
    int added = 0;
    for (const auto& [name, path] : pictures) {
        const int* p = name.part;
        char addtime[64];
        std::snprintf(addtime, sizeof addtime, "%04d-%02d-%02d %02d-%02d-%02d", p[0], p[1], p[2], p[3], p[4],
                      p[5]);
        // The rectangle of the last save when it fits this picture; else the whole picture.
        Rect rect;
        int w = 0, h = 0;
        if (!pngSize(path, w, h)) continue;
        if (dispRect.size.width > 0 && dispRect.size.height > 0 && dispRect.getMaxX() <= w &&
            dispRect.getMaxY() <= h)
            rect = dispRect;
        const DBValues values = {"",
                                 name.keyZi,
                                 path,
                                 dateText(p[0], p[1], p[2]),
                                 "",
                                 addtime,
                                 numberText(rect.origin.x),
                                 numberText(rect.origin.y),
                                 numberText(rect.size.width),
                                 numberText(rect.size.height)};
        DBValues bound = values;
        bound.push_back(path);
        if (db.insertData(target.insertOnceStatement, bound)) ++added;
    }
    log("DBZihistory: %d record(s) made again from the saved pictures in %s", added, folder.c_str());
    return added;
}

// Numbers are not padded: month 3 and day 5 end in "3月5日". The text therefore does not sort by
// day, and the queries order by addtime instead.
std::string DBZihistory::dateText(int year, int month, int day) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d月%d日", year, month, day);
    return text;
}

bool DBZihistory::addItem(PicInfo* item) {
    if (!item) return false;
    storeDispRect();
    const PendingRow row = prepareRow(item);
    return insertRow(row) != PendingRecords::Result::Failed;
}

void DBZihistory::storeDispRect() {
    // Every write of the store is a whole-file write with fsync; the rectangle rarely changes, so
    // only a changed value is written (a key that is never written reads as 0, as it is kept).
    UserDefault* store = UserDefault::getInstance();
    const Rect rect = getDispRect();
    const std::pair<const char*, float> keys[] = {{kKeyHistoryDisplayX, rect.origin.x},
                                                  {kKeyHistoryDisplayY, rect.origin.y},
                                                  {kKeyHistoryDisplayW, rect.size.width},
                                                  {kKeyHistoryDisplayH, rect.size.height}};
    // The four together in one write (a fresh store has none of them).
    UserDefault::Batch batch;
    for (const auto& [key, value] : keys)
        if (!store->hasKey(key) || store->getFloatForKey(key) != value) store->setFloatForKey(key, value);
}

DBZihistory::PendingRow DBZihistory::prepareRow(PicInfo* item) const {
    DateParts now{};
    getLocalDate(&now);
    item->date = dateText(now.year, now.month, now.day);
    const Rect rect = getDispRect();
    item->rect = rect;
    PendingRow row;
    row.path = m_db->getPath();
    row.createStatement = createStatement();
    row.tableName = m_tableName;
    row.insertStatement = target().insertStatement;
    row.insertOnceStatement = target().insertOnceStatement;
    row.values = {item->title,
                  item->keyZi,
                  item->ziHistory,
                  item->date,
                  item->thumb,
                  getTimeString(),
                  numberText(rect.origin.x),
                  numberText(rect.origin.y),
                  numberText(rect.size.width),
                  numberText(rect.size.height)};
    return row;
}

PendingRecords::Result DBZihistory::insertRow(const PendingRow& row, int* sqliteResult) {
    PendingRecords::Target t{row.path, row.createStatement, row.tableName, row.insertStatement,
                             row.insertOnceStatement};
    // A damaged file found while adding: the writings before it are made again from their
    // pictures, with this row's rectangle (the latest).
    float v[4] = {};
    for (int i = 0; i < 4; ++i)
        v[i] = row.values.size() > size_t(6 + i) ? std::strtof(row.values[6 + i].c_str(), nullptr) : 0.0f;
    const Rect dispRect(v[0], v[1], v[2], v[3]);
    PendingRecords::Target plain = t;
    t.afterSetAside = [plain, dispRect](DBUtil& db) { rebuildFromPictures(db, plain, dispRect); };
    PendingRecords::Result result = PendingRecords::Result::Failed;
    int rc = 0;
    // On the worker, behind the opening of the file and before what is posted later.
    RecordsWorker::run([&] { result = PendingRecords::add(t, row.values, &rc); });
    if (sqliteResult) *sqliteResult = rc;
    return result;
}

bool DBZihistory::hasRecordOf(const std::string& ziHistory) {
    return recordExists(m_db->getPath(), m_tableName, ziHistory);
}

bool DBZihistory::recordExists(const std::string& path, const std::string& table,
                               const std::string& ziHistory) {
    if (PendingRecords::names(path, ziHistory)) return true;
    DBUtil db;
    db.setPath(path);
    return !db.searchData("select rowid from " + table + " where ziHistory = ? limit 1", {ziHistory}).empty();
}

bool DBZihistory::deleteRowsOf(const PendingRow& row, const std::string& ziHistory) {
    DBUtil db;
    db.setTableSchema(row.createStatement, row.tableName);
    db.openDBWithPath(row.path);
    // insertData serves here as the transaction wrapper. Deleting nothing is no error in SQLite,
    // so true does not mean that a row was removed.
    return db.insertData("delete from " + row.tableName + " where ziHistory = ?", {ziHistory});
}

Rect DBZihistory::displayRectOf(const PicInfo* record) const {
    // Both sides must be positive: a record of width 200 and height 0 gets the store's rectangle,
    // as does a null record.
    if (record && record->rect.size.width > 0 && record->rect.size.height > 0) return record->rect;
    return getDispRect();
}

PicInfo* DBZihistory::getInfo(const DBRow& row) const {
    PicInfo* info = PicInfo::create();
    auto take = [&row](const char* column, std::string& field) {
        auto it = row.find(column);
        if (it != row.end()) field = it->second;
    };
    take("title", info->title);
    take("keyZi", info->keyZi);
    take("ziHistory", info->ziHistory);
    take("date", info->date);
    take("thumb", info->thumb);
    float v[4];
    bool whole = true;
    for (int i = 0; i < 4; ++i) whole = numberOf(row, kRectColumns[i], v[i]) && whole;
    if (whole) info->rect = Rect(v[0], v[1], v[2], v[3]);
    // A record made again from its picture has no title or thumb of its own.
    if (s_courseFiller && !info->keyZi.empty() && (info->title.empty() || info->thumb.empty()))
        s_courseFiller(info);
    return info;
}

Array* DBZihistory::itemsOf(const std::vector<DBRow>& rows) const {
    Array* items = Array::createWithCapacity(rows.size());
    for (const DBRow& row : rows) items->addObject(getInfo(row));
    return items;
}

// Newest first by the row number, the order the rows were added in: a clock set back (or
// forward) gives a writing an addtime that sorts it among older (or ahead of newer) ones.
namespace {
std::string byDateStatement(const std::string& table) {
    return "select * from " + table + " where date = ? order by rowid desc";
}
std::string byZiStatement(const std::string& table) {
    return "select * from " + table + " where keyZi = ? order by rowid desc";
}
// A day (or character) is placed by its most recently added row, so the day written last comes
// first; a character's entry carries the thumb of that row.
std::string datesStatement(const std::string& table) {
    return "select date from " + table + " group by date order by max(rowid) desc";
}
std::string ziStatement(const std::string& table) {
    return "select keyZi, thumb, max(rowid) as newest from " + table + " group by keyZi order by newest desc";
}
}  // namespace

Array* DBZihistory::getAllItemByDate(const std::string& date) {
    return itemsOf(m_db->searchData(byDateStatement(m_tableName), {date}));
}

Array* DBZihistory::getAllItemByZi(const std::string& keyZi) {
    return itemsOf(m_db->searchData(byZiStatement(m_tableName), {keyZi}));
}

Array* DBZihistory::getAllDate() {
    log("getAllDate::start");
    const std::vector<DBRow> rows = m_db->searchData(datesStatement(m_tableName));
    Array* items = Array::createWithCapacity(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        log("getAllDate getInfo start::idx=%d", int(i));
        items->addObject(getInfo(rows[i]));
        log("getAllDate getInfo end::idx=%d", int(i));
    }
    log("getAllDate::end");
    return items;
}

Array* DBZihistory::getAllZi() {
    return itemsOf(m_db->searchData(ziStatement(m_tableName)));
}

void DBZihistory::loadRows(std::string statement, DBValues values, ItemsDone done, bool logDates) {
    auto rows = std::make_shared<std::vector<DBRow>>();
    const std::string path = m_db->getPath();
    RefPtr<DBZihistory> self(this);
    RecordsWorker::post(
        [rows, path, statement = std::move(statement), values = std::move(values)] {
            DBUtil db;
            db.setPath(path);
            *rows = db.searchData(statement, values);
        },
        [self, rows, done = std::move(done), logDates] {
            if (logDates) log("getAllDate::start");
            Array* items = Array::createWithCapacity(rows->size());
            for (size_t i = 0; i < rows->size(); ++i) {
                if (logDates) log("getAllDate getInfo start::idx=%d", int(i));
                items->addObject(self->getInfo((*rows)[i]));
                if (logDates) log("getAllDate getInfo end::idx=%d", int(i));
            }
            if (logDates) log("getAllDate::end");
            if (done) done(items);
        });
}

void DBZihistory::loadAllDate(ItemsDone done) {
    loadRows(datesStatement(m_tableName), {}, std::move(done), true);
}

void DBZihistory::loadAllZi(ItemsDone done) {
    loadRows(ziStatement(m_tableName), {}, std::move(done), false);
}

void DBZihistory::loadItemsByDate(const std::string& date, ItemsDone done) {
    loadRows(byDateStatement(m_tableName), {date}, std::move(done), false);
}

void DBZihistory::loadItemsByZi(const std::string& keyZi, ItemsDone done) {
    loadRows(byZiStatement(m_tableName), {keyZi}, std::move(done), false);
}
