#pragma once
// The writing-record store: one row per finished character (title, key, saved picture, day, thumb,
// moment added) in the table "table_zi" of the file "table_zi.db" in the download folder, served
// through its own DBUtil. Rows go in and come out as PicInfo records. Each row also keeps the
// rectangle of the handwriting inside its own picture (columns dispX, dispY, dispW, dispH, read
// into PicInfo::rect), since pictures saved at different window sizes have different rectangles.
// A file from before those columns gets them added when it is opened, and its rows get the store's
// dispRect as it stands then (kept in four persisted keys between runs), the rectangle they were
// shown with, so that a later save at another size does not change how they show.
// Rows come back in the order they were added (the row number), newest first, whatever the clock
// said when each was added. When the file had to be set aside as damaged, the records are made
// again from the saved pictures, whose names hold the character and the moment
// ("history_<keyZi>_<Y-M-D-h-m-s-L>.png").
// A process-wide instance (sharedDBZihistory). The app does its file work on the records worker
// (openSharedInBackground, the load* calls, insertRow); the other queries are synchronous, for
// tests and tools, on the main thread. Failures are logged and give empty results.

#include <functional>
#include <memory>
#include <string>

#include "Classes/model/DBUtil.h"
#include "Classes/model/PendingRecords.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class PicInfo;

class DBZihistory : public engine::Ref {
public:
    static constexpr const char* kTableName = "table_zi";

    // The shared store, opened on "table_zi" at the first call.
    static DBZihistory* sharedDBZihistory();
    // Makes the shared store without touching the file here, and posts its opening (check, set
    // aside, upgrade, rows kept by an earlier run) to the records worker. Main thread, at start.
    static void openSharedInBackground();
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
    // writes dispRect to the persisted keys first. True when the row was committed, or kept to be
    // added as soon as another program lets go of the file (see PendingRecords).
    bool addItem(PicInfo* item);

    // A row made ready on the main thread and added later, possibly on a worker thread.
    struct PendingRow {
        std::string path;             // the database file
        std::string createStatement;  // to make the table again in a new file
        std::string tableName;
        std::string insertStatement;
        std::string insertOnceStatement;  // the same, unless a row names the picture already
        DBValues values;
    };
    // The row addItem would add for `item` (item->date and item->rect are set); writes no key.
    PendingRow prepareRow(PicInfo* item) const;
    // Adds a prepared row on the records worker (waits for it; any thread but the main one while
    // frames must go on). Added, kept for later, or failed with SQLite's result in *sqliteResult.
    static PendingRecords::Result insertRow(const PendingRow& row, int* sqliteResult = nullptr);
    // Removes the rows naming this picture from a prepared row's table; any thread.
    static bool deleteRowsOf(const PendingRow& row, const std::string& ziHistory);
    // Writes dispRect to the four persisted keys (only those that changed).
    void storeDispRect();

    // Whether a row, or a row kept to be added, names this saved picture.
    bool hasRecordOf(const std::string& ziHistory);
    // The same for any records file and table, on a connection of its own; any thread.
    static bool recordExists(const std::string& path, const std::string& table, const std::string& ziHistory);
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

    // The same four lists, queried on the records worker; `done` gets the new array on the main
    // thread in a later frame.
    using ItemsDone = std::function<void(engine::Array*)>;
    void loadAllDate(ItemsDone done);
    void loadAllZi(ItemsDone done);
    void loadItemsByDate(const std::string& date, ItemsDone done);
    void loadItemsByZi(const std::string& keyZi, ItemsDone done);

    // Fills what a record made again from its picture lacks (title, thumb) from the course; main
    // thread. The app sets it once the course is there.
    static void setCourseFiller(std::function<void(PicInfo*)> filler);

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
    PendingRecords::Target target() const;
    // The file work of opening, on `db` (path fixed): check and create, upgrade, rebuild after a
    // set-aside, take up rows kept by an earlier run. Any thread.
    static void openFile(DBUtil& db, const PendingRecords::Target& target, const engine::Rect& dispRect);
    // Adds the rectangle columns to a table made before they existed and fills them for its rows.
    static void addMissingColumns(DBUtil& db, const std::string& table, const engine::Rect& dispRect);
    // Adds a row for every saved picture in the records file's folder that no row names, oldest
    // first; the count added.
    static int rebuildFromPictures(DBUtil& db, const PendingRecords::Target& target,
                                   const engine::Rect& dispRect);
    void loadRows(std::string statement, DBValues values, ItemsDone done, bool logDates);

    engine::Rect m_dispRect;
    std::unique_ptr<DBUtil> m_db;
    std::string m_tableName;
};

namespace detail {
// Drops the shared store, so the next sharedDBZihistory() opens afresh as a new run would (tests).
void resetSharedDBZihistory();
}  // namespace detail
