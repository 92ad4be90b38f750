/*
 * Prepares the host's folders and filters links before the back end opens them. The data folder is
 * made in the constructor, the cache folder on the first getCachePath; both go through
 * makeDirectories. openurl asks acceptsLink first and calls openLink only for accepted addresses.
 */
#include "engine/platform/host/FolderHost.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

FolderHost::FolderHost(const char* kind, std::string appVersion, std::string packageName,
                       std::string dataRoot, std::string cacheDir)
    : m_appVersion(std::move(appVersion)),
      m_packageName(std::move(packageName)),
      m_dataRoot(std::move(dataRoot)),
      m_cacheDir(std::move(cacheDir)) {
    // The storage root is "always present" for the app: make it so.
    makeDirectories(m_dataRoot);
    // Uses the members, because the parameters have been moved from.
    log("host: %s, data %s, cache %s", kind, m_dataRoot.c_str(), m_cacheDir.c_str());
}

std::optional<std::string> FolderHost::getCachePath() {
    // A failed attempt leaves the flag false, so the next call tries again; the path is returned
    // either way.
    if (!m_cacheMade) m_cacheMade = makeDirectories(m_cacheDir);
    return m_cacheDir;
}

bool FolderHost::isHttpUrl(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

bool FolderHost::openurl(const std::string& url) {
    if (!acceptsLink(url)) {
        log("host: not opening \"%s\": only http and https links are opened", url.c_str());
        return true;
    }
    return openLink(url);
}

bool FolderHost::makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            log("host: cannot create %s: %s", part.c_str(), std::strerror(errno));
            return false;
        }
    }
    // EEXIST is also reported for a plain file, so the final check confirms a directory.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace engine
