/*
 * Checks the functions that ask the host for paths, version and package name, and the cache
 * cleaning that starts from one of those paths. Each test scripts a fresh recording host by method
 * name, calls the functions, then compares their results with the disk and the collected log
 * lines. Whether the download folder was already attempted is remembered outside the fixture, so
 * it is reset on both sides of each test; otherwise the outcome would depend on test order. Tests
 * that need real files work in temporary folders.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/common/HostBridge.h"
#include "engine/base/Log.h"
#include "engine/platform/host/recording/RecordingHost.h"
#include "tests/support/TempDir.h"

using engine::Host;
using engine::RecordingHost;
namespace fs = std::filesystem;

namespace {

// Installs a recording host and collects what is logged.
class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The raw pointer is taken before the move because Host owns the object afterwards and the
        // unique_ptr here is left empty.
        auto owned = std::make_unique<RecordingHost>();
        host = owned.get();
        Host::setInstance(std::move(owned));
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
        detail::resetDownloadPathAttempt();
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        engine::setLogSink(nullptr);
        Host::setInstance(nullptr);
        detail::resetDownloadPathAttempt();
    }
    bool logContains(const std::string& text) const {
        for (const std::string& line : logged)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The temporary stream is closed at the end of the statement, so the one-byte file is complete
    // when the caller goes on.
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }

    // Borrowed from Host; not to be used once TearDown has cleared the instance.
    RecordingHost* host = nullptr;
    std::vector<std::string> logged;
};

TEST_F(HostBridgeTest, MissingHostMethodsFallBack) {
    for (const char* method :
         {"getAppVersion", "getSDCardPath", "isSDCardExist", "getDownloadPath", "getPackege", "getCachePath"})
        host->setMissing(method);
    EXPECT_EQ(getAppVersion(), "2.0");
    EXPECT_EQ(getSDCardPath(), "");
    EXPECT_FALSE(isSDCardExist());
    EXPECT_EQ(getPackege(), "");
    EXPECT_EQ(getCachePath(), "");
    EXPECT_EQ(getDownloadPath_Root(), "");
}

TEST_F(HostBridgeTest, OfferedHostMethodsAreUsed) {
    host->setString("getAppVersion", "2.4");
    host->setString("getPackege", "org.lianzi.app");
    EXPECT_EQ(getAppVersion(), "2.4");
    EXPECT_EQ(getPackege(), "org.lianzi.app");
}

TEST_F(HostBridgeTest, DownloadRootPrefersUsableExternalStorage) {
    host->setString("getSDCardPath", "/sdcard");
    host->setString("getDownloadPath", "/internal");
    host->setSDCardExist(true);
    EXPECT_EQ(getDownloadPath_Root(), "/sdcard");
    host->setSDCardExist(false);
    EXPECT_EQ(getDownloadPath_Root(), "/internal");
    // Without an answer about the card, isSDCardExist falls back to false, so the internal path
    // wins even though getSDCardPath still returns "/sdcard".
    host->setMissing("isSDCardExist");
    EXPECT_EQ(getDownloadPath_Root(), "/internal");
}

TEST_F(HostBridgeTest, DownloadPathIsCreatedOwnerOnlyOnceAndUmaskKept) {
    TempDir root;
    host->setString("getDownloadPath", root.path());
    host->setString("getPackege", "org.lianzi.app");
    // Under 022 a folder requested with 0777 would end up as 0755, so finding 0700 below shows
    // that the mode does not come from the umask. The second umask call both restores the old mask
    // and reports the one getDownloadPath left behind.
    const mode_t before = umask(022);

    const std::string path = getDownloadPath();
    const mode_t after = umask(before);

    EXPECT_EQ(path, root / "org.lianzi.app");
    EXPECT_EQ(after, 022) << "the process umask was changed";
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700) << std::oct << (st.st_mode & 0777);
    EXPECT_TRUE(logContains("Directory created," + path));

    // Later calls only build the path.
    fs::remove(path);
    // The folder was removed first so that a second creation would show up on disk.
    EXPECT_EQ(getDownloadPath(), path);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(HostBridgeTest, DownloadPathFailureIsOnlyLogged) {
    TempDir root;
    // Two levels are absent here, so creating only the last folder fails, yet the full path is
    // still returned.
    host->setString("getDownloadPath", root / "missing/parent");
    host->setString("getPackege", "org.lianzi.app");
    EXPECT_EQ(getDownloadPath(), root / "missing/parent/org.lianzi.app");
    EXPECT_TRUE(logContains("Unable to create directory," + root / "missing/parent/org.lianzi.app"));
}

TEST_F(HostBridgeTest, CleanCacheRemovesFilesAndEmptyFoldersOnly) {
    TempDir cache;
    TempDir outside;
    touch(cache / "a.json");
    touch(cache / "picture.png");
    fs::create_directory(cache / "empty");
    fs::create_directory(cache / "full");
    touch(cache / "full/kept.txt");
    touch(outside / "target.txt");
    fs::create_symlink(outside / "target.txt", cache / "link");
    host->setString("getCachePath", cache.path());

    cleanCache();

    std::vector<std::string> left;
    // Directory order is unspecified, but a single expected survivor makes the plain vector
    // comparison reliable.
    for (const auto& entry : fs::directory_iterator(cache.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"full"});
    EXPECT_TRUE(fs::exists(cache / "full/kept.txt"));  // no recursion
    EXPECT_TRUE(fs::exists(outside / "target.txt"));   // a link goes, not what it points to
    EXPECT_TRUE(logContains("fileName=" + cache / "a.json"));
    EXPECT_TRUE(logContains("remove fail fileName=" + cache / "full"));
    EXPECT_TRUE(logContains("sonDir=picture.png"));
}

TEST_F(HostBridgeTest, CleanCacheOnMissingFolderDoesNothing) {
    TempDir parent;
    host->setString("getCachePath", parent / "no-such-cache");
    cleanCache();
    // Comparing the whole log also proves that no removal was reported.
    EXPECT_EQ(logged, std::vector<std::string>{"file open fail"});
    EXPECT_FALSE(fs::exists(parent / "no-such-cache"));

    logged.clear();
    host->setMissing("getCachePath");  // "" cannot be opened either
    cleanCache();
    EXPECT_EQ(logged, std::vector<std::string>{"file open fail"});
}

}  // namespace
