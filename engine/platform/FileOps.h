#pragma once
// The calls a whole-file write makes on the file system (FileUtils::writeDataToFile, the settings
// store, a saved picture: writePngFile), each on its own, so that a test can make any one of them fail or see
// that it was made. The process has one, the system's, until a test installs another; install() only while no
// write is under way. Every call returns as the system call does (-1 and errno on failure).

#include <sys/types.h>

#include <memory>
#include <string>

namespace engine {

class FileOps {
public:
    virtual ~FileOps() = default;

    // A new file, owner-only, whose name is `pattern` with its trailing "XXXXXX" made unique
    // (mkostemp); the name is written back into `pattern`. A descriptor, or -1.
    virtual int createTemporary(std::string& pattern);
    // Creates or empties the file at `path` for writing (mode 0666 less the umask). A descriptor, or -1.
    virtual int createFile(const std::string& path);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    // Makes the folder's entries durable (open, fsync, close); 0 or -1.
    virtual int syncDirectory(const std::string& directory);

    // The installed calls; never null.
    static FileOps& get();
    // Replaces them; nullptr goes back to the system's.
    static void install(std::unique_ptr<FileOps> ops);
};

}  // namespace engine
