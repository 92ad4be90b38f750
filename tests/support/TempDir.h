#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end
// (unless kept). The one temporary folder of the tests: fixtures hold one, or make their data and
// cache folders inside one.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lianzi-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
        EXPECT_FALSE(m_path.empty()) << "cannot make a temporary folder";
    }
    ~TempDir() {
        if (m_path.empty() || m_keep) return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Leaves the folder and what is in it in place, for a look after a failure.
    void keep() { m_keep = true; }

private:
    std::string m_path;
    bool m_keep = false;
};
