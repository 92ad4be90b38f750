#pragma once
// A fresh folder under /tmp for a benchmark, removed with everything in it at the end. When none
// can be made the path is "/tmp" itself, used as it is and never removed.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace lianzi::bench {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "lianzi-bench") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        m_made = mkdtemp(pattern.data()) != nullptr;
        m_path = m_made ? pattern : "/tmp";
    }
    ~TempFolder() {
        if (!m_made) return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    bool made() const { return m_made; }

private:
    std::string m_path;
    bool m_made = false;
};

}  // namespace lianzi::bench
