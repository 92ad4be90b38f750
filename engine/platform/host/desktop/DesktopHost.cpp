// Cannot show ads or reach an app store; opens links only where xdg-open is installed.
#include "engine/platform/host/desktop/DesktopHost.h"

#include <pwd.h>
#include <spawn.h>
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

std::string stripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

DesktopHost::DesktopHost(Options options)
    : FolderHost("desktop", options.appVersion, options.packageName,
                 stripTrailingSlashes(options.dataDir.empty() ? xdgDir("XDG_DATA_HOME", ".local/share")
                                                              : options.dataDir),
                 stripTrailingSlashes(options.cacheDir.empty()
                                          ? xdgDir("XDG_CACHE_HOME", ".cache") + "/" + options.packageName
                                          : options.cacheDir)),
      m_options(std::move(options)) {}

bool DesktopHost::openLink(const std::string& url) {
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
