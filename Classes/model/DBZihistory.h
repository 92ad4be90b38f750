#pragma once
// The writing-record store: one row per finished character (title, key, saved picture, day, thumb,
// moment added) in the table "table_zi" of the file "table_zi.db" in the download folder, served
// through its own DBUtil. Rows go in and come out as PicInfo records. It also keeps the rectangle
// of the handwriting inside saved pictures (dispRect), in four persisted keys between runs.
// A process-wide instance (sharedDBZihistory); main thread only; failures are logged and give
// empty results.

#include <memory>
#include <string>

#include "Classes/model/DBUtil.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class PicInfo;

class DBZihistory : public engine::Ref {
public:
    static constexpr const char* kTableName = "table_zi";

    // The shared store, opened on "table_zi" at the first call.
    static DBZihistory* sharedDBZihistory();
    // A new store (autoreleased) with dispRect loaded from the persisted keys; call db_open next.
    static DBZihistory* create();
    virtual bool init();

    // In pixels of the saved picture, origin bottom-left; no width or no height means the whole
    // picture.
    virtual engine::Rect getDispRect() const { return m_dispRect; }
    virtual void setDispRect(const engine::Rect& rect) { m_dispRect = rect; }

    // Serves table `name` (a constant of the program): fixes the file and creates the table when
    // it is missing.
    void db_open(const std::string& name);
    void db_createtable();

    // Adds one row for `item` (title, keyZi, ziHistory, thumb), with today's date (also written
    // into item->date) and the moment; writes dispRect to the persisted keys first.
    void addItem(PicInfo* item);
    // Rows of one day / one character, newest first (new autoreleased arrays of PicInfo).
    engine::Array* getAllItemByDate(const std::string& date);
    engine::Array* getAllItemByZi(const std::string& keyZi);
    // The distinct days / characters, the most recently written first; records with only date /
    // keyZi filled.
    engine::Array* getAllDate();
    engine::Array* getAllZi();
    // A new record from a row's title, keyZi, ziHistory, date and thumb (autoreleased).
    PicInfo* getInfo(const DBRow& row) const;

    const std::string& getTableName() const { return m_tableName; }
    DBUtil* getDBUtil() const { return m_db.get(); }

    // "%d/%d月%d日" of a day, as the date column holds it.
    static std::string dateText(int year, int month, int day);

    ~DBZihistory() override;

protected:
    DBZihistory() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    engine::Array* itemsOf(const std::vector<DBRow>& rows) const;

    engine::Rect m_dispRect;
    std::unique_ptr<DBUtil> m_db;
    std::string m_tableName;
};

namespace detail {
// Drops the shared store, so the next sharedDBZihistory() opens afresh as a new run would (tests).
void resetSharedDBZihistory();
}  // namespace detail
