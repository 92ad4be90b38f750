#pragma once
// Finds files on a search path rooted at Resources/, reads them whole, and reads property lists.
// Missing or unreadable files give empty results and a log line, never an exception.

#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Search paths, tried in order; relative names are looked up under each. The first entry is
    // the resources root set by the host.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }

    // Absolute names are returned as they are; relative ones resolved on the search path (the
    // first folder that holds the name wins; with no search path, the working directory); "" when
    // not found. The lookups may run on any thread once the search path is set at start-up.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& path) const;  // relative names on the search path too
    bool isDirectoryExist(const std::string& path) const;
    // Creates every missing level with `mode` (the process umask still applies); true when the
    // directory exists afterwards.
    bool createDirectory(const std::string& path, int mode = 0700) const;
    bool removeFile(const std::string& path) const;       // false (quietly) when it does not exist
    bool removeDirectory(const std::string& path) const;  // an empty directory only
    // Entry names (not paths) in the directory's own listing order, without "." and "..";
    // empty and a log line when it cannot be opened.
    std::vector<std::string> listFiles(const std::string& directory) const;

    // Whole-file reads take regular files only (a FIFO, a device or a link to one gives empty, at
    // once) of at most kMaxReadBytes.
    static constexpr size_t kMaxReadBytes = 64u << 20;
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
    // Writes through a temporary file in the same folder (fsync, rename, fsync of the folder), so a
    // reader or a crash sees the old or the new content, never a part. The path is taken as given
    // (relative to the working directory); the folder must exist. A new file is owner-only, a
    // replaced one keeps its mode. False and a log line on failure, the old content untouched.
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    // True for the name (not path) of a temporary file left by an interrupted write: such names
    // start with '.' and contain kTemporarySuffix.
    // Reads the regular file at `path` (taken as given) whole when it holds at most maxBytes; false
    // otherwise, with errno telling why (EFBIG: too large, EINVAL: no regular file). Any thread;
    // never blocks on a FIFO.
    static bool readRegularFile(const std::string& path, std::vector<unsigned char>& out, size_t maxBytes);

    static bool isTemporaryFileName(const std::string& name);
    static constexpr const char* kTemporarySuffix = ".tmp-";

    // The folder part of a path ("." when it has none, "/" at the root) and the name part.
    static std::string parentDirectory(const std::string& path);
    static std::string baseName(const std::string& path);

    // XML or binary property lists; dictionaries keep the document's key order. A missing,
    // malformed or wrongly rooted list gives an empty result and one log line.
    Value getValueFromFile(const std::string& filename) const;  // any root; null on failure
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* data, size_t size) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

    // The writable folder (set by the host from its data directory).
    void setWritablePath(const std::string& path) { m_writablePath = path; }
    const std::string& getWritablePath() const { return m_writablePath; }

private:
    FileUtils() = default;
    bool readFile(const std::string& filename, std::vector<unsigned char>& out) const;
    bool writeFileAtomically(const void* data, size_t size, const std::string& path) const;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
};

}  // namespace engine
