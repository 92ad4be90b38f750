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

    // Absolute names are returned as they are; relative ones resolved on the search path; "" when
    // not found.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& path) const;  // relative names on the search path too
    bool isDirectoryExist(const std::string& path) const;
    bool createDirectory(const std::string& path, int mode = 0700) const;
    bool removeFile(const std::string& path) const;
    std::vector<std::string> listFiles(const std::string& directory) const;  // names, not paths

    std::string getStringFromFile(const std::string& filename) const;
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
    // Writes through a temporary file and a rename, so a reader sees the old or the new content.
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;

    // XML or binary property lists; the root dictionary keeps the document's key order.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* data, size_t size) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

    // The writable folder (set by the host from its data directory).
    void setWritablePath(const std::string& path) { m_writablePath = path; }
    const std::string& getWritablePath() const { return m_writablePath; }

private:
    FileUtils() = default;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
};

}  // namespace engine
