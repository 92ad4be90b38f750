#include "Classes/model/DBUtil.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>

#include "Classes/common/HostBridge.h"
#include "engine/base/Log.h"
#include "engine/render/PngFile.h"

using namespace engine;

namespace {

// Binds `values` to the placeholders 1..n; SQLITE_OK or the first failing code.
int bindAll(sqlite3_stmt* stmt, const DBValues& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& v = values[i];
        const int rc = sqlite3_bind_text(stmt, int(i + 1), v.data(), int(v.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

std::atomic<int> s_busyTimeoutMs{5000};
std::atomic<bool> s_verbose{false};

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool DBUtil::verbose() {
    return s_verbose;
}

void DBUtil::setVerbose(bool on) {
    s_verbose = on;
}

std::string DBUtil::cutForLog(const std::string& text) {
    if (text.size() <= kMaxLoggedBytes) return text;
    size_t end = kMaxLoggedBytes;
    // Not inside a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "…(" + std::to_string(text.size()) + " bytes)";
}

bool DBUtil::isBusy(int resultCode) {
    const int primary = resultCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int DBUtil::busyTimeoutMs() {
    return s_busyTimeoutMs;
}

void DBUtil::setBusyTimeoutMs(int ms) {
    s_busyTimeoutMs = ms;
}

bool DBUtil::isDamaged(int resultCode) {
    const int primary = resultCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

DBUtil::~DBUtil() {
    closeDB();
}

std::string DBUtil::pathForName(const std::string& name) {
    return getDownloadPath() + "/" + name + ".db";
}

void DBUtil::openDBWithName(const std::string& name) {
    m_dbName = name;
    m_path = pathForName(name);
    openPath();
}

void DBUtil::openDBWithPath(const std::string& path) {
    m_dbName.clear();
    m_path = path;
    openPath();
}

void DBUtil::openPath() {
    closeDB();
    log("path=%s", cutForLog(m_path).c_str());
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        m_lastResult = rc;
        log("打开数据库失败，错误码:%d，错误原因:%s\n", rc, "");
        // SQLite hands out a handle even when the open fails; it must still be closed.
        sqlite3_close(db);
        return;
    }
    // Another connection's lock (a second copy, a backup tool) is waited for, not failed on.
    sqlite3_busy_timeout(db, busyTimeoutMs());
    m_db = db;
}

int DBUtil::closeDB() {
    if (!m_db) return SQLITE_OK;
    const int rc = sqlite3_close(m_db);
    m_db = nullptr;
    return rc;
}

bool DBUtil::reopen() {
    openPath();
    return m_db != nullptr;
}

bool DBUtil::setAside(int resultCode) {
    closeDB();
    // An earlier damaged file keeps its place; a folder cannot be renamed over anyway.
    std::string aside = m_path + ".corrupt";
    for (int n = 2; exists(aside) && n < 1000; ++n) aside = m_path + ".corrupt." + std::to_string(n);
    // The journal belongs to the damaged file: left beside a new one, SQLite would play it back
    // into it.
    const bool moved = std::rename(m_path.c_str(), aside.c_str()) == 0;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string from = m_path + suffix, to = aside + suffix;
        if (std::rename(from.c_str(), to.c_str()) != 0) std::remove(from.c_str());
    }
    if (!moved) {
        log("DBUtil: %s is damaged (code %d) and cannot be set aside", m_path.c_str(), resultCode);
        return false;
    }
    log("DBUtil: %s is damaged (code %d); set aside as %s, starting a new one", m_path.c_str(), resultCode,
        aside.c_str());
    syncFolderOf(m_path);
    ++m_setAsideCount;
    if (!reopen()) return false;
    if (!m_createStatement.empty()) execute(m_createStatement, {}, "创建表失败，错误码:%d，错误原因:%s\n");
    if (m_onSetAside) {
        // Once: what the hook adds must not set aside again through it.
        auto hook = std::move(m_onSetAside);
        m_onSetAside = nullptr;
        hook(*this);
        // The hook's own operations close the connection; the caller goes on with one.
        if (!m_db && !reopen()) return false;
    }
    return true;
}

bool DBUtil::executeOn(const std::string& statement, const DBValues& values, const char* failureFormat) {
    return execute(statement, values, failureFormat) == SQLITE_OK;
}

int DBUtil::execute(const std::string& statement, const DBValues& values, const char* failureFormat) {
    if (!m_db) return SQLITE_MISUSE;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, statement.c_str(), int(statement.size()), &stmt, nullptr);
    if (rc == SQLITE_OK) rc = bindAll(stmt, values);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) log(failureFormat, rc, sqlite3_errmsg(m_db));
    sqlite3_finalize(stmt);
    m_lastResult = rc;
    return rc;
}

std::string DBUtil::fileDamage() const {
    struct stat st;
    if (::stat(m_path.c_str(), &st) != 0) return "";  // none yet: SQLite makes it
    if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
    return "";
}

std::string DBUtil::quickCheckDamage() {
    if (!m_db) return "";
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "pragma quick_check", -1, &stmt, nullptr);
    std::string answer;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            answer = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    m_lastResult = rc;
    if (isBusy(rc)) return "";  // locked by another program, which is not damage
    if (rc != SQLITE_OK) return sqlite3_errstr(rc);
    return answer == "ok" ? "" : answer;
}

bool DBUtil::isExistTableByName(const std::string& name) {
    if (!m_db) return false;
    static const char* kSql = "select count(*) from sqlite_master where type = 'table' and name = ?";
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, kSql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = bindAll(stmt, {name});
    long long count = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            count = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) log("查询表是否存在失败，错误码:%d，错误原因:%s\n", rc, sqlite3_errmsg(m_db));
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK && count != 0;
}

void DBUtil::setTableSchema(const std::string& statement, const std::string& name) {
    m_createStatement = statement;
    m_tableName = name;
}

void DBUtil::createTable(const std::string& statement, const std::string& name) {
    setTableSchema(statement, name);
    const std::string damage = fileDamage();
    if (!damage.empty()) {
        log("DBUtil: %s is %s", m_path.c_str(), damage.c_str());
        if (setAside(SQLITE_NOTADB) && !isExistTableByName(name))
            execute(statement, {}, "创建表失败，错误码:%d，错误原因:%s\n");
        closeDB();
        return;
    }
    if (!reopen()) return;
    const std::string unsound = quickCheckDamage();
    if (!unsound.empty()) {
        log("DBUtil: %s fails its check: %s", m_path.c_str(), cutForLog(unsound).c_str());
        setAside(SQLITE_CORRUPT);
        closeDB();
        return;
    }
    // Reading the catalogue is the first thing that finds a file that is not a database at all.
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "select count(*) from sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (isDamaged(rc)) {
        setAside(rc);
    } else if (!isExistTableByName(name)) {
        execute(statement, {}, "创建表失败，错误码:%d，错误原因:%s\n");
    }
    closeDB();
}

bool DBUtil::insertData(const std::string& statement, const DBValues& values) {
    m_lastResult = SQLITE_OK;
    // Something put in the file's place since it was checked (a folder, a pipe) is set aside too.
    if (!reopen() && (fileDamage().empty() || !setAside(SQLITE_NOTADB))) return false;
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int begun = beginTransaction();
        rc =
            begun == SQLITE_OK ? execute(statement, values, "插入记录失败，错误码:%d，错误原因:%s\n") : begun;
        // Without an open transaction there is nothing to commit or roll back.
        if (begun == SQLITE_OK) {
            const int ended = comitTransaction(rc);
            if (rc == SQLITE_OK) rc = ended;
            // A failed commit leaves the transaction open.
            if (ended != SQLITE_OK && sqlite3_get_autocommit(m_db) == 0) comitTransaction(1);
        }
        if (rc == SQLITE_OK || attempt > 0 || !isDamaged(rc) || !setAside(rc)) break;
    }
    closeDB();
    m_lastResult = rc;
    return rc == SQLITE_OK;
}

int DBUtil::beginTransaction() {
    return execute("begin transaction", {}, "开始事务记录失败，错误码:%d，错误原因:%s\n");
}

int DBUtil::comitTransaction(int failed) {
    if (failed == 0) return execute("commit transaction", {}, "提交事务记录失败，错误码:%d，错误原因:%s\n");
    return execute("rollback transaction", {}, "回滚事务记录失败，错误码:%d，错误原因:%s\n");
}

std::vector<DBRow> DBUtil::searchData(const std::string& statement, const DBValues& values) {
    std::vector<DBRow> rows;
    if (!reopen()) return rows;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, statement.c_str(), int(statement.size()), &stmt, nullptr);
    if (rc == SQLITE_OK) rc = bindAll(stmt, values);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            DBRow row;
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                const char* columnName = sqlite3_column_name(stmt, c);
                const unsigned char* text = sqlite3_column_text(stmt, c);
                const std::string key = columnName ? columnName : "";
                // Column texts may hold any bytes; take the length SQLite reports.
                const std::string value = text ? std::string(reinterpret_cast<const char*>(text),
                                                             size_t(sqlite3_column_bytes(stmt, c)))
                                               : std::string();
                if (s_verbose) {
                    log("%s", cutForLog(key).c_str());
                    log("%s", cutForLog(value).c_str());
                }
                row.emplace(key, value);  // a name seen twice keeps its first value
            }
            rows.push_back(std::move(row));
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) log("查询失败，错误码:%d，错误原因:%s\n", rc, sqlite3_errmsg(m_db));
    sqlite3_finalize(stmt);
    m_lastResult = rc;
    log("DBUtil: %zu row(s) from %s", rows.size(), cutForLog(statement).c_str());
    // A damaged file would fail every later query and insert: a new one starts empty.
    if (isDamaged(rc)) setAside(rc);
    closeDB();
    return rows;
}
