/*
 * Runs the file helpers against real files in a temporary folder and checks them by return value,
 * by what is left on disk and by the number of log lines. The helpers are one process-wide
 * instance, so the fixture hands the same object to each test and puts its search path back
 * afterwards. Expected contents are written and read through the support header's stream helpers,
 * which keeps the code under test from confirming itself. A LogCapture has to be alive before the
 * call it is to observe, which is why captures sit in small scopes of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using engine::FileUtils;
using platform_test::LogCapture;
using platform_test::readFile;
using platform_test::TempDir;
using platform_test::writeFile;

namespace {

// Saves and restores the process-wide search path around each test.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { m_savedPaths = files->getSearchPaths(); }
    // Runs even when an ASSERT ended the test body early, so a path into this test's folder does
    // not reach the next test.
    void TearDown() override { files->setSearchPaths(m_savedPaths); }

    // Initialised when the fixture is constructed, before SetUp, which already uses it.
    FileUtils* files = FileUtils::getInstance();
    TempDir dir;

private:
    std::vector<std::string> m_savedPaths;
};

// Gives 0 when stat fails, so a missing path fails the comparison with an expected mode instead of
// passing unnoticed. The mask drops the file type and keeps the permission bits with setuid,
// setgid and sticky: a regular file's st_mode of 0100600 gives 0600.
mode_t permissionsOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Takes a copy to sort, because the order in which a directory yields its entries is not defined
// and the expected list needs a fixed one.
std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileUtilsTest, ResolvesRelativeNamesOnTheSearchPathInOrder) {
    const std::string first = dir / "res";
    const std::string second = dir / "extra";
    ASSERT_TRUE(files->createDirectory(first + "/sound"));
    ASSERT_TRUE(files->createDirectory(second + "/sound"));
    writeFile(first + "/sound/both.wav", "first");
    writeFile(second + "/sound/both.wav", "second");
    writeFile(second + "/sound/only_second.wav", "second");
    // One root ends in a slash and the other does not; the expected paths below have a single
    // slash in both cases.
    files->setSearchPaths({first + "/", second});

    struct Case {
        const char* name;
        std::string expected;
    };
    // A name found under no root resolves to the empty string, as does an empty name, while an
    // absolute path comes back unchanged even though nothing exists there.
    const Case cases[] = {
        {"sound/both.wav", first + "/sound/both.wav"},  // the first root wins
        {"sound/only_second.wav", second + "/sound/only_second.wav"},
        {"sound/missing.wav", ""},
        {"", ""},
        {"/absolute/is/kept.png", "/absolute/is/kept.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files->fullPathForFilename(c.name), c.expected);
    }
    EXPECT_EQ(files->getStringFromFile("sound/both.wav"), "first");
    EXPECT_TRUE(files->isFileExist("sound/only_second.wav"));
    EXPECT_FALSE(files->isFileExist("sound"));  // a folder is not a file
    EXPECT_TRUE(files->isDirectoryExist("sound"));
    EXPECT_FALSE(files->isFileExist("sound/missing.wav"));

    // The flag puts the root in front, although the same root is already listed second. The name
    // was resolved before under the old order, so an answer remembered from then would show up
    // here as the first root's path.
    files->addSearchPath(second, true);
    EXPECT_EQ(files->fullPathForFilename("sound/both.wav"), second + "/sound/both.wav");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAndLogsWhatCannotBeRead) {
    // The explicit length keeps the NUL in the string; without it the constructor would stop after
    // the first letter. The bytes 0x00, 0xff and the newline catch reads that stop at a terminator
    // or translate text.
    const std::string bytes("a\0b\xff\n", 5);
    writeFile(dir / "data.bin", bytes);
    EXPECT_EQ(files->getStringFromFile(dir / "data.bin"), bytes);
    std::vector<unsigned char> data = files->getDataFromFile(dir / "data.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    writeFile(dir / "empty", "");
    EXPECT_EQ(files->getStringFromFile(dir / "empty"), "");

    // A missing file and a directory both read as empty, just like the empty file above, so the
    // log line is what tells a failure apart. The capture is made anew for each path, so its
    // counts start from zero.
    for (const std::string& unreadable : {dir / "missing.txt", dir.path()}) {
        SCOPED_TRACE(unreadable);
        LogCapture log;
        EXPECT_EQ(files->getStringFromFile(unreadable), "");
        EXPECT_TRUE(files->getDataFromFile(unreadable).empty());
        EXPECT_EQ(log.lines().size(), 2u);
        EXPECT_TRUE(files->getValueMapFromFile(unreadable).empty());
        EXPECT_EQ(log.lines().size(), 3u);  // one line for the property list too
    }
}

TEST_F(FileUtilsTest, CreatesNestedOwnerOnlyDirectoriesAndListsThem) {
    const std::string nested = dir / "a/b/c";
    EXPECT_TRUE(files->createDirectory(nested));
    EXPECT_TRUE(files->isDirectoryExist(nested));
    // Checks a folder created on the way as well as the last one, since a mode applied to the last
    // alone would leave its parents open to others.
    EXPECT_EQ(permissionsOf(dir / "a"), 0700u);
    EXPECT_EQ(permissionsOf(nested), 0700u);
    EXPECT_TRUE(files->createDirectory(nested));  // already there

    writeFile(dir / "a/file.txt", "x");
    {
        LogCapture log;
        // The parent here is a regular file, so no folder can be made below it.
        EXPECT_FALSE(files->createDirectory(dir / "a/file.txt/sub"));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(sorted(files->listFiles(dir / "a")), (std::vector<std::string>{"b", "file.txt"}));
    {
        LogCapture log;
        EXPECT_TRUE(files->listFiles(dir / "nowhere").empty());
        EXPECT_EQ(log.lines().size(), 1u);
    }

    EXPECT_TRUE(files->removeFile(dir / "a/file.txt"));
    EXPECT_FALSE(files->removeFile(dir / "a/file.txt"));
    // Removal is not recursive: b still holds c, so it stays until c is removed, and then lists as
    // empty.
    EXPECT_FALSE(files->removeDirectory(dir / "a/b"));  // not empty
    EXPECT_TRUE(files->removeDirectory(nested));
    EXPECT_EQ(files->listFiles(dir / "a/b"), std::vector<std::string>{});
}

TEST_F(FileUtilsTest, WritesFilesWholeThroughATemporaryAndLeavesNoneBehind) {
    const std::string path = dir / "settings.plist";
    EXPECT_TRUE(files->writeStringToFile("first version", path));
    EXPECT_EQ(readFile(path), "first version");
    EXPECT_EQ(permissionsOf(path), 0600u);

    // A replaced file keeps its mode and gets the whole new content.
    ::chmod(path.c_str(), 0644);
    // Zeros in the middle of the data and at its end show that the length comes from the vector
    // and not from a terminator.
    const std::vector<unsigned char> binary = {0, 1, 2, 255, 0};
    EXPECT_TRUE(files->writeDataToFile(binary, path));
    EXPECT_EQ(files->getDataFromFile(path), binary);
    EXPECT_EQ(permissionsOf(path), 0644u);
    // The list must be exactly this one name, so a temporary listed beside the target fails the
    // test.
    EXPECT_EQ(files->listFiles(dir.path()), std::vector<std::string>{"settings.plist"});

    // A failed write reports it, logs, and leaves nothing behind.
    LogCapture log;
    // The first path has no parent folder and the second ends in a slash, so it names no file.
    // Each must log one line, which makes the two expected below.
    EXPECT_FALSE(files->writeStringToFile("lost", dir / "no/such/folder/file"));
    EXPECT_FALSE(files->writeStringToFile("lost", dir.path() + "/"));
    EXPECT_EQ(log.lines().size(), 2u);
    // The second failed write aimed at this very folder, so a leftover would appear here. The
    // earlier file must also keep its bytes.
    EXPECT_EQ(files->listFiles(dir.path()), std::vector<std::string>{"settings.plist"});
    EXPECT_EQ(files->getDataFromFile(path), binary);
}

TEST_F(FileUtilsTest, RecognisesTheTemporaryNamesOfInterruptedWrites) {
    EXPECT_TRUE(FileUtils::isTemporaryFileName(std::string(".settings.plist") + FileUtils::kTemporarySuffix +
                                               "a1B2c3"));
    // Neither name passes: the first has no leading dot or suffix, and the second shows that a
    // leading dot alone is not enough.
    EXPECT_FALSE(FileUtils::isTemporaryFileName("settings.plist"));
    EXPECT_FALSE(FileUtils::isTemporaryFileName(".hidden"));
}

}  // namespace

// A FIFO blocked start-up for ever, a link to /dev/zero ended in bad_alloc.
TEST_F(FileUtilsTest, FifosDevicesAndOversizedFilesReadAsEmptyAtOnce) {
    // Nothing ever writes to the FIFO, so a plain blocking open for reading would not return, and
    // the device behind the link never reports an end of file.
    const std::string fifo = dir / "fifo", zero = dir / "zero", big = dir / "big";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    // Sparse: takes no room on disk.
    ASSERT_EQ(::truncate((writeFile(big, ""), big).c_str(), off_t(FileUtils::kMaxReadBytes) + 1), 0);
    for (const std::string& path : {fifo, zero, big}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(files->getDataFromFile(path).empty());
        EXPECT_TRUE(files->getStringFromFile(path).empty());
        std::vector<unsigned char> out;
        EXPECT_FALSE(FileUtils::readRegularFile(path, out, FileUtils::kMaxReadBytes));
        EXPECT_TRUE(out.empty());
    }
    std::vector<unsigned char> out;
    // Writing again cuts the sparse file down to these 12 bytes. The limit is inclusive: 12 bytes
    // are refused at a limit of 11 and read at 12.
    writeFile(big, "twelve bytes");
    EXPECT_FALSE(FileUtils::readRegularFile(big, out, 11)) << "one byte over the limit";
    EXPECT_TRUE(FileUtils::readRegularFile(big, out, 12));
    EXPECT_EQ(out.size(), 12u);
}
