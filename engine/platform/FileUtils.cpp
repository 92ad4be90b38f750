/*
 * Finds, reads, lists and writes files, and reads property lists into Values. Relative names for
 * reading and listing are looked up in m_searchPaths in order, with the first match winning, while
 * writing, creating and removing take the path as given. Reads run through readWholeFile, and the
 * property list getters build on readFile and PlistReader::parse. Writes meet in
 * writeFileAtomically, which fills a temporary file through FileOps and renames it over the
 * target. Failures are mostly logged where they are found and returned as false or an empty
 * result.
 */
#include "engine/platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/PlistReader.h"

namespace engine {

namespace {

// An empty directory yields the bare name, which the system then takes from the working directory.
// A trailing slash is not doubled: "/" and "a" give "/a".
std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// stat() follows symbolic links, so a link to a file counts as a file. An empty path or a failed
// stat is simply false.
bool statIs(const std::string& path, mode_t kind) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// write() may take fewer bytes than asked, so the loop carries on from where it stopped: if 4 of
// 10 bytes are taken, the next call starts at byte 4 with 6 left. A size of 0 succeeds without a
// call. On false, errno is the one left by the failed write.
bool writeAll(FileOps& ops, int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ops.write(fd, data, size);
        if (n < 0) {
            // A signal interrupted the call before anything was written; the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads a regular file whole, up to maxBytes. errno tells why when it returns false (EFBIG: larger
// than maxBytes).
bool readWholeFile(const std::string& path, std::vector<unsigned char>& out, size_t maxBytes) {
    out.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever. It does
    // nothing to the reading of a regular file, the only kind read here.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // The error is passed by value before close() can change errno, then put back for the caller.
    // Clearing `out` means a failed read leaves no partial contents.
    auto fail = [&](int error) {
        ::close(fd);
        out.clear();
        errno = error;
        return false;
    };
    struct stat info;
    if (::fstat(fd, &info) != 0) return fail(errno);
    // Checked on the open descriptor rather than the path, so the answer belongs to the very file
    // that is read.
    if (!S_ISREG(info.st_mode)) return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    // A file of exactly maxBytes is accepted. This test refuses a large file before any of it is
    // read.
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) return fail(EFBIG);
    // The reported size only serves to reserve memory. The loop reads to the end of the file, so
    // one that reports 0 bytes but has contents is still read.
    if (info.st_size > 0) out.reserve(static_cast<size_t>(info.st_size));
    unsigned char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (out.size() + static_cast<size_t>(n) > maxBytes) return fail(EFBIG);
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}

}  // namespace

bool FileUtils::readRegularFile(const std::string& path, std::vector<unsigned char>& out, size_t maxBytes) {
    return readWholeFile(path, out, maxBytes);
}

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

// Empty entries are dropped because joinPath would turn them into a lookup in the working
// directory. If nothing remains, the list counts as empty and the lookups use the working
// directory after all.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths.clear();
    for (const auto& path : paths) {
        if (!path.empty()) m_searchPaths.push_back(path);
    }
}

// A path put in front is searched before the existing ones, so its files hide those of the same
// name further on. Duplicates are kept.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (path.empty()) return;
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), path);
    } else {
        m_searchPaths.push_back(path);
    }
}

// An absolute name is returned without checking that it exists; a relative one is returned only if
// found, else the result is empty. Entries of every kind match here, directories included, unlike
// in isFileExist.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    if (filename[0] == '/') return filename;
    struct stat info;
    for (const auto& directory : m_searchPaths) {
        std::string candidate = joinPath(directory, filename);
        if (::stat(candidate.c_str(), &info) == 0) return candidate;
    }
    // Without a search path, relative names are taken from the working directory.
    if (m_searchPaths.empty() && ::stat(filename.c_str(), &info) == 0) return filename;
    return std::string();
}

bool FileUtils::isFileExist(const std::string& path) const {
    if (path.empty()) return false;
    if (path[0] == '/') return statIs(path, S_IFREG);
    for (const auto& directory : m_searchPaths) {
        if (statIs(joinPath(directory, path), S_IFREG)) return true;
    }
    return m_searchPaths.empty() && statIs(path, S_IFREG);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty()) return false;
    if (path[0] == '/') return statIs(path, S_IFDIR);
    for (const auto& directory : m_searchPaths) {
        if (statIs(joinPath(directory, path), S_IFDIR)) return true;
    }
    return m_searchPaths.empty() && statIs(path, S_IFDIR);
}

// A relative path is taken from the working directory, not the search paths. `mode` is reduced by
// the umask and applies only to the levels created here.
bool FileUtils::createDirectory(const std::string& path, int mode) const {
    if (path.empty()) return false;
    if (statIs(path, S_IFDIR)) return true;
    // Create each missing level in turn, so "a/b/c" works when only "a" exists.
    size_t position = 0;
    while (position != std::string::npos) {
        // The search starts one past the last slash, so the leading slash of an absolute path is
        // skipped. For "a/b/c" the prefixes are "a", "a/b" and, once find returns npos, the whole
        // path, after which the loop ends.
        position = path.find('/', position + 1);
        std::string prefix = path.substr(0, position);
        if (prefix.empty() || statIs(prefix, S_IFDIR)) continue;
        // EEXIST is tolerated because another process may create the level between the check and
        // mkdir. If something other than a directory stands there, the final statIs catches it.
        if (::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            log("FileUtils: cannot create directory %s: %s", prefix.c_str(), std::strerror(errno));
            return false;
        }
    }
    if (!statIs(path, S_IFDIR)) {
        log("FileUtils: cannot create directory %s: not a directory", path.c_str());
        return false;
    }
    return true;
}

// A file that does not exist gives false but no log line, so callers may remove a file without
// first checking for it.
bool FileUtils::removeFile(const std::string& path) const {
    if (path.empty()) return false;
    if (::unlink(path.c_str()) == 0) return true;
    if (errno != ENOENT) log("FileUtils: cannot remove %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

// rmdir removes only an empty directory; one with contents fails and is logged.
bool FileUtils::removeDirectory(const std::string& path) const {
    if (path.empty()) return false;
    if (::rmdir(path.c_str()) == 0) return true;
    if (errno != ENOENT) log("FileUtils: cannot remove directory %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

// Only the first search path that holds the directory is listed; the contents of several are not
// merged. If none holds it, the path is tried as given. Names come without their directory, in the
// order the file system returns them, and include subdirectories and hidden entries.
std::vector<std::string> FileUtils::listFiles(const std::string& directory) const {
    std::vector<std::string> names;
    std::string path = directory;
    if (!directory.empty() && directory[0] != '/') {
        for (const auto& root : m_searchPaths) {
            std::string candidate = joinPath(root, directory);
            if (statIs(candidate, S_IFDIR)) {
                path = candidate;
                break;
            }
        }
    }
    DIR* dir = path.empty() ? nullptr : ::opendir(path.c_str());
    if (!dir) {
        log("FileUtils: cannot list %s: %s", directory.c_str(), std::strerror(errno));
        return names;
    }
    while (struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

bool FileUtils::readFile(const std::string& filename, std::vector<unsigned char>& out) const {
    out.clear();
    std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        log("FileUtils: file not found: %s", filename.c_str());
        return false;
    }
    if (!readWholeFile(path, out, kMaxReadBytes)) {
        log("FileUtils: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// A failed read gives an empty string, the same as an empty file; callers that must tell them
// apart use readFile. NUL bytes in the contents are kept.
std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::vector<unsigned char> data;
    readFile(filename, data);
    return std::string(data.begin(), data.end());
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
    std::vector<unsigned char> data;
    readFile(filename, data);
    return data;
}

// The order matters: write, fsync, close, then rename. The data is on disk before the name points
// to it, so a crash leaves either the old file or the whole new one. The directory must already
// exist.
bool FileUtils::writeFileAtomically(const void* data, size_t size, const std::string& path) const {
    if (path.empty() || path.back() == '/') {
        log("FileUtils: cannot write to \"%s\": not a file name", path.c_str());
        return false;
    }
    const std::string directory = parentDirectory(path);
    // A temporary file of our own beside the target: the rename then replaces the target in one
    // step, and concurrent writers of the same file never share a temporary.
    std::string temporary = joinPath(directory, "." + baseName(path) + kTemporarySuffix + "XXXXXX");
    FileOps& ops = FileOps::get();
    int fd = ops.createTemporary(temporary);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The temporary is owner-only; a replaced file keeps the mode it had.
    struct stat previous;
    // Done on the temporary before the rename, so the target never appears with the wrong mode in
    // between. With no previous regular file, the new one stays owner-only.
    if (::stat(path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
        ops.fchmod(fd, previous.st_mode & 07777);
    }
    bool ok = writeAll(ops, fd, static_cast<const unsigned char*>(data), size) && ops.fsync(fd) == 0;
    // Kept now because the close and unlink below may overwrite errno before it is logged.
    int saved = errno;
    // The descriptor is closed whether or not the write worked. A close error counts as a failure
    // of its own only if nothing failed earlier, so the first cause is the one reported.
    if (ops.close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ops.rename(temporary, path) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        // The target has not been touched at this point; only the temporary is removed.
        ops.unlink(temporary);
        log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(saved));
        return false;
    }
    // Make the rename itself durable. Some file systems cannot sync a directory; the data is
    // already in place then, so that is not an error.
    ops.syncDirectory(directory);
    return true;
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const {
    return writeFileAtomically(data.data(), data.size(), path);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeFileAtomically(text.data(), text.size(), path);
}

// Gives a usable directory in each case: "a.txt" gives ".", "/a.txt" gives "/", and "x/a.txt"
// gives "x".
std::string FileUtils::parentDirectory(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileUtils::baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Recognises the names writeFileAtomically makes, such as those left when the program stopped
// before the rename. The suffix is looked for anywhere after the dot because the unique characters
// follow it.
bool FileUtils::isTemporaryFileName(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name.find(kTemporarySuffix) != std::string::npos;
}

Value FileUtils::getValueFromFile(const std::string& filename) const {
    std::vector<unsigned char> data;
    if (!readFile(filename, data)) return Value();
    Value root;
    std::string error;
    if (!PlistReader::parse(reinterpret_cast<const char*>(data.data()), data.size(), root, &error)) {
        log("FileUtils: %s is not a readable property list: %s", filename.c_str(), error.c_str());
        return Value();
    }
    return root;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    Value root = getValueFromFile(filename);
    // A null root means getValueFromFile has already logged the reason, so no second message is
    // written.
    if (root.isNull()) return ValueMap();
    if (root.getType() != Value::Type::Map) {
        log("FileUtils: %s does not hold a dictionary", filename.c_str());
        return ValueMap();
    }
    // The map is moved out of the local root, which avoids copying a large tree.
    return std::move(root.asValueMap());
}

ValueMap FileUtils::getValueMapFromData(const char* data, size_t size) const {
    Value root;
    std::string error;
    if (!PlistReader::parse(data, size, root, &error)) {
        log("FileUtils: data is not a readable property list: %s", error.c_str());
        return ValueMap();
    }
    if (root.getType() != Value::Type::Map) {
        log("FileUtils: property list data does not hold a dictionary");
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    Value root = getValueFromFile(filename);
    if (root.isNull()) return ValueVector();
    if (root.getType() != Value::Type::Vector) {
        log("FileUtils: %s does not hold an array", filename.c_str());
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

}  // namespace engine
