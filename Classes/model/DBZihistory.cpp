/*
 * Turns finished-character records into rows of text and query rows back into records. An add goes
 * through prepareRow, which fixes date, rectangle, path and SQL as plain values, so the insert
 * itself needs neither the record nor the store and can run elsewhere. Reads build a query on
 * m_tableName, and getInfo makes a record from whatever columns the row has. db_open must come
 * before adds and queries, since it sets the table name and file they share. The current dispRect
 * goes into new rows and stands in for old rows without a rectangle.
 */
#include "Classes/model/DBZihistory.h"

#include <cstdio>
#include <cstdlib>

#include "Classes/GameKeys.h"
#include "Classes/common/DateUtil.h"
#include "Classes/model/PicInfo.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

using namespace engine;

namespace {
DBZihistory* s_shared = nullptr;  // one reference held for the run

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
    // The empty text needs its own test: strtof would stop at once on the terminating zero, and
    // the check below would take it for a valid 0.
    if (it == row.end() || it->second.empty()) return false;
    char* end = nullptr;
    out = std::strtof(it->second.c_str(), &end);
    // The whole text must be used up, so "12.5" passes and "12px" fails. `out` may have been
    // written even when the result is false.
    return end && *end == '\0';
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
    // A pointer obtained earlier and not retained must not be used after this.
    if (s_shared) s_shared->release();
    s_shared = nullptr;
}
}  // namespace detail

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
    return "create table if not exists " + m_tableName +
           " (title, keyZi, ziHistory, date, thumb, addtime, dispX, dispY, dispW, dispH)";
}

void DBZihistory::db_createtable() {
    m_db->createTable(createStatement(), m_tableName);
    addMissingColumns();
}

void DBZihistory::addMissingColumns() {
    std::vector<DBRow> columns = m_db->searchData("select name from pragma_table_info(?)", {m_tableName});
    if (columns.empty()) return;  // no table (the file could not be opened)
    // SQLite adds one column per statement, so each is checked by itself; a table left with only
    // some of the four gets just the rest at the next opening.
    for (const char* column : kRectColumns) {
        bool present = false;
        for (const DBRow& c : columns) present = present || c.at("name") == column;
        if (present) continue;
        DBUtil* db = m_db.get();
        // A connection of its own: the wrapper's operations each open and close the file.
        DBUtil once;
        once.openDBWithPath(db->getPath());
        once.executeOn("alter table " + m_tableName + " add column " + column, {},
                       "添加列失败，错误码:%d，错误原因:%s\n");
    }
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
    // The rectangle is persisted before the insert, so it stays stored even when the row fails.
    storeDispRect();
    const PendingRow row = prepareRow(item);
    return m_db->insertData(row.insertStatement, row.values);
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
    // A missing key is written even when its value is 0; an existing one is skipped if it already
    // holds exactly this value.
    for (const auto& [key, value] : keys)
        if (!store->hasKey(key) || store->getFloatForKey(key) != value) store->setFloatForKey(key, value);
}

// Changes the record it is given, although the store itself stays const. The result holds copies
// only, so the record may change or go away before the row is inserted.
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
    row.insertStatement = "insert into " + m_tableName +
                          " (title, keyZi, ziHistory, date, thumb, addtime, dispX, dispY, dispW, dispH)"
                          " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // The order must match the ten columns named in the insert statement, since values are bound
    // by position.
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

bool DBZihistory::insertRow(const PendingRow& row) {
    DBUtil db;
    // Given before opening, so this connection can make the table again if the file proves
    // damaged.
    db.setTableSchema(row.createStatement, row.tableName);
    db.openDBWithPath(row.path);
    return db.insertData(row.insertStatement, row.values);
}

bool DBZihistory::hasRecordOf(const std::string& ziHistory) {
    // One match is enough, hence the limit. A query that fails also yields no rows, so false does
    // not prove that the picture has no record.
    return !m_db->searchData("select rowid from " + m_tableName + " where ziHistory = ? limit 1", {ziHistory})
                .empty();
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
    // A column absent from the row leaves the field at its default, which lets the date-only and
    // keyZi-only queries use getInfo too.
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
    // The rectangle is taken whole or not at all: if one of the four is empty or unreadable, rect
    // keeps no size and displayRectOf falls back to dispRect.
    for (int i = 0; i < 4; ++i) whole = numberOf(row, kRectColumns[i], v[i]) && whole;
    if (whole) info->rect = Rect(v[0], v[1], v[2], v[3]);
    return info;
}

Array* DBZihistory::itemsOf(const std::vector<DBRow>& rows) const {
    Array* items = Array::createWithCapacity(rows.size());
    for (const DBRow& row : rows) items->addObject(getInfo(row));
    return items;
}

// Rows added within one second share their addtime; the row number then keeps newest first.
Array* DBZihistory::getAllItemByDate(const std::string& date) {
    // The date must equal the stored text exactly, as dateText writes it. Since addtime is stored
    // as text, newest first relies on getTimeString giving texts that sort in time order.
    return itemsOf(m_db->searchData(
        "select * from " + m_tableName + " where date = ? order by addtime desc, rowid desc", {date}));
}

Array* DBZihistory::getAllItemByZi(const std::string& keyZi) {
    return itemsOf(m_db->searchData(
        "select * from " + m_tableName + " where keyZi = ? order by addtime desc, rowid desc", {keyZi}));
}

// A day (or character) is placed by its most recent row, so the day written last comes first.
Array* DBZihistory::getAllDate() {
    log("getAllDate::start");
    // With day A written at moments 10 and 40 and day B at 30, the maxima are 40 and 30, so A
    // comes first although it also holds the oldest row.
    const std::vector<DBRow> rows = m_db->searchData(
        "select date from " + m_tableName + " group by date order by max(addtime) desc, max(rowid) desc");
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
    return itemsOf(m_db->searchData("select keyZi from " + m_tableName +
                                    " group by keyZi order by max(addtime) desc, max(rowid) desc"));
}
