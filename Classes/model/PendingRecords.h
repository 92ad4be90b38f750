#pragma once
// Rows that could not be added yet because another program holds the records file (a second copy,
// a backup tool): each is kept in a file of its own in "<records file>.pending/", synced, and added
// in the order the rows came, by a retry thread that waits half a second, then twice as long each
// time up to kMaxRetryPauseMs, and by the next open of the file in a later run. A kept row is never
// dropped. A row added again after a kill in the middle (added, its file not yet removed) is not
// added twice: a kept row is added only when no row names its picture. Any thread.

#include <functional>
#include <string>

#include "Classes/model/DBUtil.h"

namespace PendingRecords {

// Where rows go: the records file, its table and the statements that make the table and add a row
// (with the picture's path, ziHistory, as the value at kPictureValue).
struct Target {
    std::string path;
    std::string createStatement;
    std::string tableName;
    std::string insertStatement;      // the row's values
    std::string insertOnceStatement;  // the row's values, then the picture's path again
    // Called on the connection after it set a damaged file aside and started a new one, before the
    // row goes in (DBUtil::setOnSetAside).
    std::function<void(DBUtil&)> afterSetAside;
};
constexpr size_t kPictureValue = 2;
constexpr int kFirstRetryPauseMs = 500;
constexpr int kMaxRetryPauseMs = 30000;

enum class Result {
    Added,  // in the table now
    Kept,   // kept on disk, added when the file is free
    Failed  // neither (`sqliteResult` says why, or 0 when the row could not be kept on disk)
};

// Adds a row behind the rows kept before it.
Result add(const Target& target, const DBValues& values, int* sqliteResult = nullptr);
// At open: takes up the rows an earlier run kept and adds what it can now (on the calling thread);
// the rest is left to the retry thread.
void resume(const Target& target);
// Rows kept for this records file and not added yet.
size_t count(const std::string& path);
// Whether a row kept for this records file names this picture.
bool names(const std::string& path, const std::string& picture);

namespace detail {
// Forgets the rows held in memory (their files stay), as a new run would start (tests). Waits
// for a retry that is under way.
void forget();
}  // namespace detail

}  // namespace PendingRecords
