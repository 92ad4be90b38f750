// The whole-file write step by step, through FileOps: each step that fails leaves the old content
// and no temporary, and reports the failure; the steps that make the write durable (the file's
// fsync before the rename, the folder's after it) are made, in that order. The settings store
// writes the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FileOps.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using engine::FileOps;
using engine::FileUtils;
using engine::UserDefault;
using platform_test::LogCapture;
using platform_test::readFile;
using platform_test::TempDir;
using platform_test::writeFile;

namespace {

// The system's calls, each recorded by name; the one named `failing` fails with EIO instead.
class RecordingOps : public FileOps {
public:
    explicit RecordingOps(std::vector<std::string>& calls, std::string failing = "")
        : m_calls(calls), m_failing(std::move(failing)) {}

    int createTemporary(std::string& pattern) override {
        return fails("createTemporary") ? -1 : FileOps::createTemporary(pattern);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return fails("write") ? -1 : FileOps::write(fd, data, size);
    }
    int fsync(int fd) override { return fails("fsync") ? -1 : FileOps::fsync(fd); }
    int close(int fd) override {
        // The descriptor is closed either way, as close(2) does.
        const int closed = FileOps::close(fd);
        return fails("close") ? -1 : closed;
    }
    int rename(const std::string& from, const std::string& to) override {
        return fails("rename") ? -1 : FileOps::rename(from, to);
    }
    int syncDirectory(const std::string& directory) override {
        return fails("syncDirectory") ? -1 : FileOps::syncDirectory(directory);
    }

private:
    bool fails(const char* call) {
        m_calls.push_back(call);
        if (m_failing != call) return false;
        errno = EIO;
        return true;
    }
    std::vector<std::string>& m_calls;
    std::string m_failing;
};

class FileOpsTest : public ::testing::Test {
protected:
    void TearDown() override { FileOps::install(nullptr); }
    // Installs recording calls (failing at `failing`, when given) and returns what they record.
    std::vector<std::string>& record(const std::string& failing = "") {
        calls.clear();
        FileOps::install(std::make_unique<RecordingOps>(calls, failing));
        return calls;
    }

    FileUtils* files = FileUtils::getInstance();
    TempDir dir;
    std::vector<std::string> calls;
};

TEST_F(FileOpsTest, AWriteSyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
    const std::string path = dir / "settings.plist";
    record();
    ASSERT_TRUE(files->writeStringToFile("new", path));
    EXPECT_EQ(calls, (std::vector<std::string>{"createTemporary", "write", "fsync", "close", "rename",
                                               "syncDirectory"}));
    EXPECT_EQ(readFile(path), "new");
}

TEST_F(FileOpsTest, EveryStepThatFailsLeavesTheOldContentAndNoTemporary) {
    const struct {
        const char* step;
        bool written;  // the folder's sync comes after the new content is in place
    } cases[] = {
        {"createTemporary", false}, {"write", false},  {"fsync", false},
        {"close", false},           {"rename", false}, {"syncDirectory", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string path = dir / "settings.plist";
        writeFile(path, "old");
        LogCapture log;
        record(c.step);
        EXPECT_EQ(files->writeStringToFile("new", path), c.written);
        FileOps::install(nullptr);
        EXPECT_EQ(readFile(path), c.written ? "new" : "old");
        EXPECT_EQ(files->listFiles(dir.path()), std::vector<std::string>{"settings.plist"});
        if (!c.written) EXPECT_EQ(log.countContaining("cannot write"), 1u);
    }
}

// A non-empty folder where the file should be: rename(2) itself refuses.
TEST_F(FileOpsTest, ARenameOntoANonEmptyFolderFailsAndLeavesNoTemporary) {
    const std::string path = dir / "table_zi.png";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    writeFile(path + "/inside", "kept");
    LogCapture log;
    EXPECT_FALSE(files->writeStringToFile("picture", path));
    EXPECT_EQ(log.countContaining("cannot write"), 1u);
    EXPECT_EQ(files->listFiles(dir.path()), std::vector<std::string>{"table_zi.png"});
    EXPECT_EQ(readFile(path + "/inside"), "kept");
}

TEST_F(FileOpsTest, TheSettingsStoreWritesDurablyAndKeepsTheOldFileWhenAStepFails) {
    const std::string path = dir / "UserDefault.xml";
    UserDefault::setStorePath(path);
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("word", "first");

    record();
    store->setStringForKey("word", "second");
    EXPECT_EQ(calls, (std::vector<std::string>{"createTemporary", "write", "fsync", "close", "rename",
                                               "syncDirectory"}));
    const std::string second = readFile(path);
    EXPECT_NE(second.find("second"), std::string::npos);

    for (const char* step : {"write", "fsync", "rename"}) {
        SCOPED_TRACE(step);
        LogCapture log;
        record(step);
        store->setStringForKey("word", "lost");
        FileOps::install(nullptr);
        EXPECT_EQ(readFile(path), second);
        EXPECT_EQ(log.countContaining("kept for this run only"), 1u);
        EXPECT_EQ(files->listFiles(dir.path()), std::vector<std::string>{"UserDefault.xml"});
    }
    UserDefault::setStorePath("");
}

}  // namespace
