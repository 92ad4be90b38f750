#pragma once
// The writing-record store: one row per finished character (title, key, saved picture, day, thumb,
// moment added) in the table "table_zi" of the file "table_zi.db" in the download folder, served
// through its own DBUtil. Rows go in and come out as PicInfo records. Each row also keeps the
// rectangle of the handwriting inside its own picture (columns dispX, dispY, dispW, dispH, read
// into PicInfo::rect), since pictures saved at different window sizes have different rectangles.
// Rows written before those columns existed have them empty and show with the store's dispRect,
// kept in four persisted keys between runs, as before. A file from before gets the columns added
// when it is opened; its rows stay as they are.
// A process-wide instance (sharedDBZihistory); main thread only, except insertRow; failures are
// logged and give empty results.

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

    // Adds one row for `item` (title, keyZi, ziHistory, thumb, and dispRect as its rectangle), with
    // today's date (also written into item->date, and dispRect into item->rect) and the moment;
    // writes dispRect to the persisted keys first. True when the row was committed.
    bool addItem(PicInfo* item);

    // A row made ready on the main thread and added later, possibly on a worker thread.
    struct PendingRow {
        std::string path;             // the database file
        std::string createStatement;  // to make the table again in a new file
        std::string tableName;
        std::string insertStatement;
        DBValues values;
    };
    // The row addItem would add for `item` (item->date and item->rect are set); writes no key.
    PendingRow prepareRow(PicInfo* item) const;
    // Adds a prepared row through a connection of its own; any thread. True when committed.
    static bool insertRow(const PendingRow& row);
    // Removes the rows naming this picture from a prepared row's table; any thread.
    static bool deleteRowsOf(const PendingRow& row, const std::string& ziHistory);
    // Writes dispRect to the four persisted keys (only those that changed).
    void storeDispRect();

    // Whether a row names this saved picture.
    bool hasRecordOf(const std::string& ziHistory);
    // The rectangle to show of a record's picture: its own, or dispRect for rows from before.
    engine::Rect displayRectOf(const PicInfo* record) const;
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
    std::string createStatement() const;
    // Adds the rectangle columns to a table made before they existed.
    void addMissingColumns();

    engine::Rect m_dispRect;
    std::unique_ptr<DBUtil> m_db;
    std::string m_tableName;
};

namespace detail {
// Drops the shared store, so the next sharedDBZihistory() opens afresh as a new run would (tests).
void resetSharedDBZihistory();
}  // namespace detail
