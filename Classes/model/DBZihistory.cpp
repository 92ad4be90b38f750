#include "Classes/model/DBZihistory.h"

#include <cstdio>

#include "Classes/GameKeys.h"
#include "Classes/common/DateUtil.h"
#include "Classes/model/PicInfo.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

using namespace engine;

namespace {
DBZihistory* s_shared = nullptr;  // one reference held for the run
}

DBZihistory* DBZihistory::sharedDBZihistory() {
    if (!s_shared) {
        s_shared = create();
        s_shared->retain();
        s_shared->db_open(kTableName);
    }
    return s_shared;
}

namespace detail {
void resetSharedDBZihistory() {
    if (s_shared) s_shared->release();
    s_shared = nullptr;
}
}  // namespace detail

DBZihistory* DBZihistory::create() {
    return createAndInit<DBZihistory>();
}

bool DBZihistory::init() {
    UserDefault* store = UserDefault::getInstance();
    setDispRect(Rect(store->getFloatForKey(kKeyHistoryDisplayX), store->getFloatForKey(kKeyHistoryDisplayY),
                     store->getFloatForKey(kKeyHistoryDisplayW), store->getFloatForKey(kKeyHistoryDisplayH)));
    m_db = std::make_unique<DBUtil>();
    return true;
}

DBZihistory::~DBZihistory() = default;

void DBZihistory::db_open(const std::string& name) {
    m_tableName = name;
    m_db->openDBWithName(name);
    db_createtable();
}

void DBZihistory::db_createtable() {
    // Six untyped columns, every value stored as text; the implicit row number is the only key.
    const std::string sql =
        "create table if not exists " + m_tableName + " (title, keyZi, ziHistory, date, thumb, addtime)";
    m_db->createTable(sql, m_tableName);
}

std::string DBZihistory::dateText(int year, int month, int day) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d月%d日", year, month, day);
    return text;
}

void DBZihistory::addItem(PicInfo* item) {
    if (!item) return;
    DateParts now{};
    getLocalDate(&now);

    // Every write of the store is a whole-file write with fsync; the rectangle rarely changes, so
    // only a changed value is written (a key that is never written reads as 0, as it is kept).
    UserDefault* store = UserDefault::getInstance();
    const Rect rect = getDispRect();
    const std::pair<const char*, float> keys[] = {{kKeyHistoryDisplayX, rect.origin.x},
                                                  {kKeyHistoryDisplayY, rect.origin.y},
                                                  {kKeyHistoryDisplayW, rect.size.width},
                                                  {kKeyHistoryDisplayH, rect.size.height}};
    for (const auto& [key, value] : keys)
        if (!store->hasKey(key) || store->getFloatForKey(key) != value) store->setFloatForKey(key, value);

    item->date = dateText(now.year, now.month, now.day);
    const std::string sql = "insert into " + m_tableName +
                            " (title, keyZi, ziHistory, date, thumb, addtime) values (?, ?, ?, ?, ?, ?)";
    m_db->insertData(sql,
                     {item->title, item->keyZi, item->ziHistory, item->date, item->thumb, getTimeString()});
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
    return info;
}

Array* DBZihistory::itemsOf(const std::vector<DBRow>& rows) const {
    Array* items = Array::createWithCapacity(rows.size());
    for (const DBRow& row : rows) items->addObject(getInfo(row));
    return items;
}

// Rows added within one second share their addtime; the row number then keeps newest first.
Array* DBZihistory::getAllItemByDate(const std::string& date) {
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
