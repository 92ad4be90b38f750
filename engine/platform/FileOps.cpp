/*
 * Forwards each file call to the system and holds the process-wide instance that get() returns.
 * install() keeps a replacement alive in owned() and publishes it through current(); while
 * current() is null, get() answers with its own static object.
 */
#include "engine/platform/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

std::unique_ptr<FileOps>& owned() {
    static std::unique_ptr<FileOps> ops;
    return ops;
}

std::atomic<FileOps*>& current() {
    static std::atomic<FileOps*> ops{nullptr};
    return ops;
}

}  // namespace

int FileOps::createTemporary(std::string& pattern) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp writes the unique name into its argument, so it works on a NUL-terminated copy, and
    // `pattern` changes only on success.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) pattern.assign(name.data());
    return fd;
}

int FileOps::createFile(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

ssize_t FileOps::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int FileOps::fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int FileOps::fsync(int fd) {
    return ::fsync(fd);
}

int FileOps::close(int fd) {
    return ::close(fd);
}

int FileOps::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str());
}

int FileOps::unlink(const std::string& path) {
    return ::unlink(path.c_str());
}

int FileOps::syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int synced = ::fsync(fd);
    // close() may overwrite errno, so the result of fsync is kept for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

FileOps& FileOps::get() {
    static FileOps system;
    FileOps* ops = current().load(std::memory_order_acquire);
    return ops ? *ops : system;
}

void FileOps::install(std::unique_ptr<FileOps> ops) {
    // Published before owned() destroys the previous object, so current() does not point at a
    // deleted one.
    current().store(ops.get(), std::memory_order_release);
    owned() = std::move(ops);
}

}  // namespace engine
