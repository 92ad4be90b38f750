#pragma once
// A small wrapper around one SQLite database file in the app's download folder
// ("<download folder>/<name>.db"): open and close, create a table when it is missing, inserts
// inside a transaction, and queries collected as rows of column texts. Every value travels as a
// bound parameter beside the statement text; nothing is spliced into SQL. Failures are logged
// with SQLite's result code and message, and the operation goes on with what it has. Not shared:
// its owner (a record store) makes one and keeps it. Main thread only.

#include <map>
#include <string>
#include <vector>

struct sqlite3;

// One result row: column name -> column text (NULL reads as ""; the first of two equal names wins).
using DBRow = std::map<std::string, std::string>;
// The values bound to a statement's placeholders, in order.
using DBValues = std::vector<std::string>;

class DBUtil {
public:
    DBUtil() = default;
    virtual ~DBUtil();
    DBUtil(const DBUtil&) = delete;
    DBUtil& operator=(const DBUtil&) = delete;

    // Remembers `name` for the later operations, closes a connection still held and opens
    // "<download folder>/<name>.db" (created when missing). A failure is logged; the wrapper then
    // holds no connection.
    void openDBWithName(const std::string& name);
    // Closes the connection if one is held; SQLite's result, 0 when nothing was open.
    int closeDB();
    bool isOpen() const { return m_db != nullptr; }
    const std::string& getDbName() const { return m_dbName; }

    // On the connection already open (false without one): whether a table of that name exists.
    bool isExistTableByName(const std::string& name);
    // Opens, runs `statement` when table `name` is missing, closes.
    void createTable(const std::string& statement, const std::string& name);
    // Opens, runs the statement inside a transaction (rolled back when it fails), closes.
    void insertData(const std::string& statement, const DBValues& values = {});
    // On the open connection: "begin transaction"; SQLite's result.
    int beginTransaction();
    // On the open connection: commit when `failed` is 0, else roll back; SQLite's result.
    int comitTransaction(int failed);
    // Opens, runs the query, closes; the rows in SQLite's order (those collected before a failure).
    // Each column's name and value go to the log.
    std::vector<DBRow> searchData(const std::string& statement, const DBValues& values = {});

    // The file behind a name: "<download folder>/<name>.db".
    static std::string pathForName(const std::string& name);

private:
    // Opens m_dbName for one operation; false (logged) when it cannot be opened.
    bool reopen();
    // Prepares, binds and steps a statement that returns no rows; SQLite's result (SQLITE_OK or
    // the failing code). `failureFormat` has two placeholders: code and message.
    int execute(const std::string& statement, const DBValues& values, const char* failureFormat);

    sqlite3* m_db = nullptr;
    std::string m_dbName;
};
