// Cannot show ads or reach an app store; opens links only where xdg-open is installed.
#include "engine/platform/host/desktop/DesktopHost.h"

#include <pwd.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/Log.h"

extern char** environ;

namespace engine {

namespace {

std::string homeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
    return "";
}

// XDG says relative values are to be ignored.
std::string xdgDir(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    return homeDir() + "/" + fallbackUnderHome;
}

// mkdir -p; new folders are owner-only. Existing ones are left as they are.
bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            log("host: cannot create %s: %s", part.c_str(), std::strerror(errno));
            return false;
        }
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string stripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

DesktopHost::DesktopHost(Options options) : m_options(std::move(options)) {
    m_dataRoot = stripTrailingSlashes(m_options.dataDir.empty() ? xdgDir("XDG_DATA_HOME", ".local/share")
                                                                : m_options.dataDir);
    m_cacheDir = stripTrailingSlashes(m_options.cacheDir.empty()
                                          ? xdgDir("XDG_CACHE_HOME", ".cache") + "/" + m_options.packageName
                                          : m_options.cacheDir);
    // The storage root is "always present" for the app: make it so.
    makeDirectories(m_dataRoot);
    log("host: desktop, data %s, cache %s", m_dataRoot.c_str(), m_cacheDir.c_str());
}

std::optional<std::string> DesktopHost::getCachePath() {
    if (!m_cacheMade) m_cacheMade = makeDirectories(m_cacheDir);
    return m_cacheDir;
}

bool DesktopHost::isOpenableUrl(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

bool DesktopHost::openurl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log("host: not opening \"%s\": only http and https links are opened", url.c_str());
        return true;
    }
    if (m_options.launcher.empty()) {
        log("host: not opening \"%s\": this run opens no links", url.c_str());
        return true;
    }
    // No shell: the address reaches the launcher as one argument, whatever it contains.
    std::string program = m_options.launcher;
    std::string address = url;
    char* const argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log("host: cannot start %s: %s", program.c_str(), std::strerror(rc));
        return true;
    }
    if (m_options.waitForLauncher) {
        int status = 0;
        waitpid(pid, &status, 0);
    } else {
        // Reap the launcher when it exits, without holding up the caller.
        std::thread([pid] {
            int status = 0;
            waitpid(pid, &status, 0);
        }).detach();
    }
    return true;
}

}  // namespace engine
