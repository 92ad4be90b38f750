/*
 * Adds rows to the records table at once when possible, and otherwise keeps each in a file of its
 * own until a later attempt succeeds. Both add and resume fetch the path's queue, which reads
 * leftover row files at its first use, and drain it; rows that remain are left to a detached retry
 * thread, at most one per queue. One State holds the queues, and its mutex stays locked during
 * file and database work too, so callers can wait for a retry in progress. A row's file exists
 * before the row enters the queue and goes only after its insert succeeded.
 */
#include "Classes/model/PendingRecords.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/PngFile.h"

using namespace engine;

namespace PendingRecords {
namespace {

constexpr const char* kRowSuffix = ".row";

struct Entry {
    std::string file;
    DBValues values;
};

struct Queue {
    Target target;
    std::deque<Entry> rows;
    unsigned long next = 1;  // number of the next row file
    bool loaded = false;     // the files of earlier runs were read
    bool retrying = false;   // a retry thread serves this queue
};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Queue> queues;  // by records file
    unsigned long generation = 0;         // bumped by forget: older retry threads stop
};

// Never destroyed: a retry thread may still run while the process exits. A child made by fork has
// no retry thread: it starts afresh and reads the kept rows from their files again.
State* s_state = nullptr;
State& state() {
    // The static initializer runs once, even with several threads arriving together. The child of
    // a fork needs a new State because the copied mutex may be locked by a thread that does not
    // exist there.
    static bool once = [] {
        s_state = new State();
        pthread_atfork(nullptr, nullptr, [] { s_state = new State(); });
        return true;
    }();
    (void)once;
    return *s_state;
}

std::string folderOf(const std::string& path) {
    return path + ".pending";
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Each value as "<length>:<bytes>\n", so that any bytes survive.
bool writeRowFile(const std::string& file, const DBValues& values) {
    // Written under another name and renamed at the end, so a name ending in ".row" never stands
    // for a half-written file. The value "abc" is stored as "3:abc" and a newline.
    const std::string part = file + ".tmp";
    FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) return false;
    bool ok = true;
    for (const std::string& v : values) {
        ok = ok && std::fprintf(out, "%zu:", v.size()) > 0;
        ok = ok && std::fwrite(v.data(), 1, v.size(), out) == v.size();
        ok = ok && std::fputc('\n', out) != EOF;
    }
    ok = ok && std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
    // fclose comes first in the expression so that the file is closed even after an earlier step
    // failed.
    ok = std::fclose(out) == 0 && ok;
    ok = ok && std::rename(part.c_str(), file.c_str()) == 0;
    if (!ok) {
        std::remove(part.c_str());
        return false;
    }
    syncFolderOf(file);
    return true;
}

bool readRowFile(const std::string& file, DBValues& values) {
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    values.clear();
    size_t size = 0;
    bool ok = true;
    while (ok && std::fscanf(in, "%zu:", &size) == 1) {
        // A damaged length above 1048576 fails the file before memory is allocated for it.
        if (size > (1u << 20)) {
            ok = false;
            break;
        }
        std::string v(size, '\0');
        ok = std::fread(v.data(), 1, size, in) == size && std::fgetc(in) == '\n';
        values.push_back(std::move(v));
    }
    // Text that is no length also ends the loop, but short of the end of the file, which tells
    // damage from a complete read.
    ok = ok && std::feof(in);
    std::fclose(in);
    // At least three values are required, since drain and names index kPictureValue (2) without
    // checking.
    return ok && values.size() > kPictureValue;
}

// The row files of earlier runs, oldest first; leftovers of a write cut off are removed.
void load(Queue& q, const std::string& path) {
    q.loaded = true;
    const std::string folder = folderOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (endsWith(name, kRowSuffix))
            names.push_back(name);
        else if (endsWith(name, ".tmp"))
            std::remove((folder + "/" + name).c_str());
    }
    ::closedir(dir);
    // The numbers are zero-padded to twelve digits, so sorting as text is sorting by age:
    // "000000000009.row" comes before "000000000010.row".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        Entry entry{folder + "/" + name, {}};
        // strtoul stops at the dot, so "000000000041.row" raises next to 42 and a new row cannot
        // overwrite a file found here.
        q.next = std::max(q.next, std::strtoul(name.c_str(), nullptr, 10) + 1);
        if (!readRowFile(entry.file, entry.values)) {
            // Not written by us, or damaged: kept aside for a person to look at, never re-read.
            log("PendingRecords: %s cannot be read; set aside", entry.file.c_str());
            std::rename(entry.file.c_str(), (entry.file + ".unreadable").c_str());
            continue;
        }
        q.rows.push_back(std::move(entry));
    }
    if (!q.rows.empty()) log("PendingRecords: %zu row(s) kept by an earlier run", q.rows.size());
}

bool insert(const Target& t, const DBValues& values, bool once, int& rc) {
    DBUtil db;
    db.setTableSchema(t.createStatement, t.tableName);
    db.openDBWithPath(t.path);
    // The callback runs with the State mutex held, and that mutex is not recursive: it must not
    // call add, resume, count or names.
    if (t.afterSetAside) db.setOnSetAside(t.afterSetAside);
    DBValues bound = values;
    if (once) bound.push_back(values[kPictureValue]);
    const bool ok = db.insertData(once ? t.insertOnceStatement : t.insertStatement, bound);
    rc = db.lastResult();
    return ok;
}

// Adds the kept rows in order while the file takes them; true when none is left. Under the mutex.
bool drain(Queue& q) {
    while (!q.rows.empty()) {
        int rc = 0;
        // Stops at the first refusal, whatever its reason, and leaves that row at the front, so
        // later rows never overtake it.
        if (!insert(q.target, q.rows.front().values, true, rc)) return false;
        std::remove(q.rows.front().file.c_str());
        syncFolderOf(q.rows.front().file);
        log("PendingRecords: added a kept row for %s",
            DBUtil::cutForLog(q.rows.front().values[kPictureValue]).c_str());
        q.rows.pop_front();
    }
    return true;
}

void startRetrying(Queue& q, const std::string& path) {
    if (q.retrying) return;
    q.retrying = true;
    const unsigned long generation = state().generation;
    // The thread captures the path, not the queue, because forget destroys the queues. It starts
    // while the caller holds the mutex and gets going once that is released.
    std::thread([path, generation] {
        State& s = state();
        int pause = kFirstRetryPauseMs;
        std::unique_lock<std::mutex> lock(s.mutex);
        for (;;) {
            // The wait releases the mutex, so other calls proceed during the pause; a changed
            // generation ends it early.
            s.changed.wait_for(lock, std::chrono::milliseconds(pause),
                               [&s, generation] { return s.generation != generation; });
            if (s.generation != generation) break;
            Queue& q = s.queues[path];
            if (drain(q)) {
                // Cleared under the mutex, so the next row kept starts a new thread.
                q.retrying = false;
                break;
            }
            // The pauses run 500, 1000, 2000, 4000, 8000, 16000 and then 30000 ms, where doubling
            // would give 32000.
            pause = std::min(pause * 2, kMaxRetryPauseMs);
        }
        s.changed.notify_all();
    }).detach();
}

Queue& queueOf(const Target& target) {
    Queue& q = state().queues[target.path];
    // Replaced at each call, so retries use the latest statements and callback. The caller must
    // hold the mutex.
    q.target = target;
    if (!q.loaded) load(q, target.path);
    return q;
}

}  // namespace

Result add(const Target& target, const DBValues& values, int* sqliteResult) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Queue& q = queueOf(target);
    int rc = 0;
    // Rows kept before go first; the new one joins them when the file still refuses.
    if (drain(q)) {
        // Reached only with an empty queue; while older rows wait, the new one is not tried but
        // kept behind them.
        if (insert(target, values, false, rc)) {
            if (sqliteResult) *sqliteResult = 0;
            return Result::Added;
        }
        if (sqliteResult) *sqliteResult = rc;
        // Only a busy file leads to keeping the row; another error would not pass by waiting, so
        // it goes back to the caller.
        if (!DBUtil::isBusy(rc)) return Result::Failed;
    }
    ::mkdir(folderOf(target.path).c_str(), 0700);
    char name[32];
    std::snprintf(name, sizeof name, "/%012lu", q.next++);
    Entry entry{folderOf(target.path) + name + kRowSuffix, values};
    if (!writeRowFile(entry.file, values)) {
        log("PendingRecords: the row for %s could not be kept in %s",
            DBUtil::cutForLog(values.size() > kPictureValue ? values[kPictureValue] : "").c_str(),
            entry.file.c_str());
        if (sqliteResult && *sqliteResult == 0) *sqliteResult = -1;
        return Result::Failed;
    }
    log("PendingRecords: the records file is busy; the row for %s is kept until it is free",
        DBUtil::cutForLog(values[kPictureValue]).c_str());
    q.rows.push_back(std::move(entry));
    startRetrying(q, target.path);
    return Result::Kept;
}

void resume(const Target& target) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Queue& q = queueOf(target);
    if (!drain(q)) startRetrying(q, target.path);
}

// Reads no files: a path that neither add nor resume has used in this run counts as 0, whatever
// its folder holds.
size_t count(const std::string& path) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.queues.find(path);
    return it == s.queues.end() ? 0 : it->second.rows.size();
}

bool names(const std::string& path, const std::string& picture) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.queues.find(path);
    if (it == s.queues.end()) return false;
    for (const Entry& e : it->second.rows)
        if (e.values[kPictureValue] == picture) return true;
    return false;
}

namespace detail {
void forget() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Retry threads compare this number after waking and leave before touching a queue, so one
    // from before cannot serve a queue made later under the same path.
    ++s.generation;
    s.queues.clear();
    s.changed.notify_all();
}
}  // namespace detail

}  // namespace PendingRecords
