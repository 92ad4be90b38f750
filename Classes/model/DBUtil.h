#pragma once
// A small wrapper around one SQLite database file in the app's download folder
// ("<download folder>/<name>.db"): open and close, create a table when it is missing, inserts
// inside a transaction, and queries collected as rows of column texts. Every value travels as a
// bound parameter beside the statement text; nothing is spliced into SQL. Failures are logged
// with SQLite's result code and message, and the operation goes on with what it has. Not shared:
// its owner (a record store) makes one and keeps it; a worker thread may keep one of its own on the
// same file (openDBWithPath).
//
// A connection waits up to busyTimeoutMs for a lock that another connection or program holds (a
// second copy's write, a backup tool's read) before an operation fails. When the table is made
// (createTable) the file is checked first: something that is not a regular file (a folder, a pipe,
// a device) and a file that fails SQLite's quick check (garbage, cut short, bad pages) are
// damaged. A damaged file, and one that SQLite later finds damaged ("file
// is not a database", "malformed"), is renamed aside to <file>.corrupt (.corrupt.2 ... when that is
// taken), with its journal, logged, and a new file started in its place (the table made again from
// the create statement last given to createTable); the insert that found it is tried once more.
// Each query logs one line; its columns and values only in verbose mode, cut to kMaxLoggedBytes.

#include <functional>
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
    // The same for a full path, fixed by the caller (a worker thread, which must not ask the host).
    void openDBWithPath(const std::string& path);
    // Only fixes the full path for the later operations, without opening (any thread).
    void setPath(const std::string& path) {
        m_dbName.clear();
        m_path = path;
    }
    // Closes the connection if one is held; SQLite's result, 0 when nothing was open.
    int closeDB();
    bool isOpen() const { return m_db != nullptr; }
    const std::string& getDbName() const { return m_dbName; }

    // On the connection already open (false without one): whether a table of that name exists.
    bool isExistTableByName(const std::string& name);
    // Opens, runs `statement` when table `name` is missing, closes. The statement is kept for
    // remaking the table in a new file after a damaged one was set aside.
    void createTable(const std::string& statement, const std::string& name);
    // Remembers the create statement without running it (a second connection on a file whose table
    // its owner made).
    void setTableSchema(const std::string& statement, const std::string& name);
    // Opens, runs the statement inside a transaction (rolled back when it fails), closes. True when
    // the row was committed.
    bool insertData(const std::string& statement, const DBValues& values = {});
    // On the open connection: "begin transaction"; SQLite's result.
    int beginTransaction();
    // On the open connection: commit when `failed` is 0, else roll back; SQLite's result.
    int comitTransaction(int failed);
    // Opens, runs the query, closes; the rows in SQLite's order (those collected before a failure).
    // Each column's name and value go to the log.
    std::vector<DBRow> searchData(const std::string& statement, const DBValues& values = {});

    // Called after a damaged file was set aside and the new one's table made, before the operation
    // that found the damage goes on (the record store makes its records again there).
    void setOnSetAside(std::function<void(DBUtil&)> hook) { m_onSetAside = std::move(hook); }

    // Statements on a connection that are not single inserts (adding columns): true on success.
    bool executeOn(const std::string& statement, const DBValues& values, const char* failureFormat);

    // The file behind a name: "<download folder>/<name>.db".
    static std::string pathForName(const std::string& name);
    const std::string& getPath() const { return m_path; }

    // How long an operation waits for another connection's lock; 5 s unless a test changes it.
    static int busyTimeoutMs();
    static void setBusyTimeoutMs(int ms);
    // True for SQLite results that mean the file itself is damaged.
    static bool isDamaged(int resultCode);
    // True for SQLite results that mean another connection holds the file for now.
    static bool isBusy(int resultCode);
    // The SQLite result of the last operation that ran a statement (0 when it went through).
    int lastResult() const { return m_lastResult; }
    // How many times this wrapper set a damaged file aside.
    int setAsideCount() const { return m_setAsideCount; }

    // Verbose: every column name and value of every query goes to the log (off by default).
    static bool verbose();
    static void setVerbose(bool on);
    // Texts from outside the program (column values, paths) are cut to this many bytes in the log.
    static constexpr size_t kMaxLoggedBytes = 200;
    static std::string cutForLog(const std::string& text);

private:
    // Opens the file for one operation; false (logged) when it cannot be opened.
    bool reopen();
    void openPath();
    // Closes, renames the damaged file (and its journal) aside, opens a new one and makes the
    // table again. True when the new file is open.
    bool setAside(int resultCode);
    // Why the thing at m_path cannot serve as a records file ("" when it can, or is missing): not a
    // regular file. Looks only at its type, so a pipe or a device is never opened; what is inside a
    // regular file is SQLite's quick check's to judge (a file cut short fails it too).
    std::string fileDamage() const;
    // SQLite's own quick check on the open connection: "" when it says ok.
    std::string quickCheckDamage();
    // Prepares, binds and steps a statement that returns no rows; SQLite's result (SQLITE_OK or
    // the failing code). `failureFormat` has two placeholders: code and message.
    int execute(const std::string& statement, const DBValues& values, const char* failureFormat);

    sqlite3* m_db = nullptr;
    std::string m_dbName;
    std::string m_path;
    std::string m_createStatement, m_tableName;
    int m_lastResult = 0;
    int m_setAsideCount = 0;
    std::function<void(DBUtil&)> m_onSetAside;
};
