/*
 * Collects the engine's log lines in a vector for as long as a capture object lives, and reads and
 * writes whole files through standard streams in binary mode, independently of the engine's own
 * file code.
 */
#pragma once
// Helpers for the platform and audio tests: the tests' temporary folder, and a capture of the
// engine log.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace platform_test {

using ::TempDir;

// The sink holds a pointer to this object, so copying is deleted and the destructor removes the
// sink before the vector goes. It sets no sink rather than an earlier one, so captures must not be
// nested.
class LogCapture {
public:
    LogCapture() {
        engine::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return m_lines; }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    size_t countContaining(const std::string& part) const {
        size_t n = 0;
        for (const auto& line : m_lines) n += line.find(part) != std::string::npos;
        return n;
    }
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace platform_test
