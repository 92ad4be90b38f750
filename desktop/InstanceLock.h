#pragma once
// One copy of the program at a time on one data folder. Two copies would each rewrite the whole
// settings file from what they hold in memory, and the later write would wipe what the other
// stored. The lock is an advisory lock (flock) on a file in the folder; the system drops it when
// the process ends, however it ends, so a crash never leaves the folder locked.

#include <string>

namespace lianzi::desktop {

class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates `folder` when missing (owner-only) and takes the lock of "<folder>/.lock" without
    // waiting. Failed (logged) when the file cannot be made: the run then goes on unlocked.
    Result acquire(const std::string& folder);
    void release();

    static constexpr const char* kFileName = ".lock";

private:
    int m_fd = -1;
};

}  // namespace lianzi::desktop
