/*
 * Points the process environment at a throwaway folder, then asks the desktop host for its paths,
 * its ad calls and its link opening. Hosts are built after the environment and options are set,
 * and their answers are compared with folders under the temporary root. Link tests replace the
 * launcher with a shell script that records its arguments in a file, so a test can read back what
 * was started. Refusals and start failures are seen through log lines collected in the fixture.
 * Both the environment and the log sink are process-wide, so the fixture puts them back after each
 * test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/host/desktop/DesktopHost.h"
#include "tests/support/TempDir.h"

using engine::DesktopHost;
namespace fs = std::filesystem;

namespace {

// A temporary home with the XDG variables cleared; the environment is restored afterwards.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body. With an empty root, HOME would become "/home",
        // outside the temporary folder.
        ASSERT_FALSE(folder.path().empty());
        root = folder.path();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "LIANZI_LAUNCH_OUT"}) {
            // The value is copied before unsetenv, which may invalidate the pointer. A variable
            // that was not set gets no entry, so TearDown leaves it unset.
            if (const char* value = std::getenv(name)) saved[name] = value;
            unsetenv(name);
        }
        setenv("HOME", (root + "/home").c_str(), 1);
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is destroyed.
        engine::setLogSink(nullptr);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "LIANZI_LAUNCH_OUT"})
            unsetenv(name);
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    }

    static DesktopHost::Options options() {
        DesktopHost::Options o;
        o.packageName = "org.lianzi.app";
        return o;
    }
    // Permission bits alone, without the file type; -1 when stat fails, which no real mode can
    // equal.
    static int mode(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    }

    TempDir folder;
    std::string root;
    std::map<std::string, std::string> saved;
    std::vector<std::string> logged;
};

TEST_F(DesktopHostTest, DefaultsUnderHome) {
    DesktopHost host(options());
    EXPECT_EQ(host.getSDCardPath(), root + "/home/.local/share");
    EXPECT_EQ(host.getDownloadPath(), root + "/home/.local/share");
    EXPECT_EQ(host.isSDCardExist(), true);
    EXPECT_TRUE(fs::is_directory(root + "/home/.local/share"));
    EXPECT_EQ(host.getCachePath(), root + "/home/.cache/org.lianzi.app");
    EXPECT_TRUE(fs::is_directory(root + "/home/.cache/org.lianzi.app"));
    EXPECT_EQ(mode(root + "/home/.cache/org.lianzi.app"), 0700);
    EXPECT_EQ(host.getPackege(), "org.lianzi.app");
    EXPECT_EQ(host.getAppVersion(), "2.0");
}

TEST_F(DesktopHostTest, FollowsXdgVariablesAndIgnoresRelativeOnes) {
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    DesktopHost host(options());
    EXPECT_EQ(host.getSDCardPath(), root + "/data");
    EXPECT_EQ(host.getCachePath(), root + "/cache/org.lianzi.app");

    setenv("XDG_DATA_HOME", "relative/data", 1);
    DesktopHost relative(options());
    EXPECT_EQ(relative.getSDCardPath(), root + "/home/.local/share");
}

TEST_F(DesktopHostTest, GivenFoldersOverrideTheXdgOnes) {
    DesktopHost::Options here = options();
    // The trailing slash is deliberate: the expected path below has none. The given cache folder
    // is used as it is, while the XDG one gets the package name appended.
    here.dataDir = root + "/given-data/";
    here.cacheDir = root + "/given-cache";
    DesktopHost host(here);
    EXPECT_EQ(host.getSDCardPath(), root + "/given-data");
    EXPECT_EQ(host.getCachePath(), root + "/given-cache");
    EXPECT_TRUE(fs::is_directory(root + "/given-cache"));
}

TEST_F(DesktopHostTest, AdCallsAreAcceptedAndDoNothing) {
    DesktopHost host(options());
    EXPECT_TRUE(host.adBanner_setAppIdOrKey("0123456789abcdef0123456789abcdef", " "));
    EXPECT_TRUE(host.adBanner_show(true, 0));
    EXPECT_TRUE(host.adIndsert_setAppIdOrKey("0123456789abcdef0123456789abcdef", " "));
    EXPECT_TRUE(host.adIndsert_show());
}

// A launcher that writes its argument count and each argument on a line of its own.
class OpenUrlTest : public DesktopHostTest {
protected:
    void SetUp() override {
        DesktopHostTest::SetUp();
        launcher = root + "/launcher.sh";
        // printf repeats its format for each argument, so one address gives "1", then the address.
        // An address split at a space would give "2" or more on the first line.
        std::ofstream(launcher) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$LIANZI_LAUNCH_OUT\"\n";
        fs::permissions(launcher, fs::perms::owner_all);
        out = root + "/launched.txt";
        setenv("LIANZI_LAUNCH_OUT", out.c_str(), 1);
    }
    std::string open(const std::string& url) {
        // Old output is removed first, so an address that starts nothing reads back as empty
        // instead of as the previous result.
        fs::remove(out);
        DesktopHost::Options o = options();
        o.launcher = launcher;
        // The output file is read right after openurl, so the script must have ended by then.
        o.waitForLauncher = true;
        DesktopHost host(o);
        host.openurl(url);
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string launcher, out;
};

TEST_F(OpenUrlTest, WebAddressesReachTheLauncherAsOneArgument) {
    // The second address holds a space, a semicolon and command substitutions. If a shell parsed
    // it, the count or the text would change, or the touched file would appear.
    const char* urls[] = {
        "https://example.org/app?id=7&x=1",
        "http://example.org/a b; touch /tmp/lianzi-pwned $(id) `id`",
        "HTTPS://EXAMPLE.ORG/",
        "https://例子.中国/学",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        EXPECT_EQ(open(url), std::string("1\n") + url + "\n");
    }
    EXPECT_FALSE(fs::exists("/tmp/lianzi-pwned"));
}

TEST_F(OpenUrlTest, OtherSchemesAreLoggedAndDropped) {
    // Several entries are near misses: one letter too many in the scheme, one slash too few, a
    // leading space, and a word that a launcher would take for an option.
    const char* urls[] = {
        "file:///etc/passwd",  "javascript:alert(1)", "market://details?id=x", "mailto:a@b.c", "", "-h",
        "httpx://example.org", "http:/example.org",   " https://example.org"};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        logged.clear();
        EXPECT_EQ(open(url), "");
        ASSERT_EQ(logged.size(), 2u);  // the host's start line and the refusal
        EXPECT_NE(logged[1].find("not opening"), std::string::npos) << logged[1];
    }
}

TEST_F(OpenUrlTest, NoLauncherOpensNothing) {
    DesktopHost::Options o = options();
    o.launcher = "";
    DesktopHost host(o);
    // Cleared after construction, so the host's start line is not counted and one line is left to
    // check.
    logged.clear();
    host.openurl("https://example.org/");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("opens no links"), std::string::npos);
}

TEST_F(OpenUrlTest, MissingLauncherIsLogged) {
    DesktopHost::Options o = options();
    o.launcher = root + "/no-such-program";
    o.waitForLauncher = true;
    DesktopHost host(o);
    logged.clear();
    host.openurl("https://example.org/");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("cannot start"), std::string::npos);
}

}  // namespace
