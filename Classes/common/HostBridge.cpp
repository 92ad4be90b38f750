/*
 * Passes the app's questions to the installed host and puts a fixed default in place of an absent
 * answer. Nothing the host says is kept, so each call asks it again and a host must be installed
 * first. The folder functions join these answers into paths, while links reach the host only from
 * the parental gate's callback.
 */
#include "Classes/common/HostBridge.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "Classes/common/ParentalGateViewController.h"
#include "engine/base/Log.h"
#include "engine/platform/host/Host.h"

using namespace engine;

namespace {
bool s_downloadPathAttempted = false;
}

std::string getAppVersion() {
    return Host::getInstance()->getAppVersion().value_or("2.0");
}
std::string getSDCardPath() {
    return Host::getInstance()->getSDCardPath().value_or("");
}
bool isSDCardExist() {
    return Host::getInstance()->isSDCardExist().value_or(false);
}
std::string getPackege() {
    return Host::getInstance()->getPackege().value_or("");
}
std::string getCachePath() {
    return Host::getInstance()->getCachePath().value_or("");
}

std::string getDownloadPath_Root() {
    if (isSDCardExist()) return getSDCardPath();
    return Host::getInstance()->getDownloadPath().value_or("");
}

std::string getDownloadPath() {
    const std::string path = getDownloadPath_Root() + "/" + getPackege();
    // mkdir makes only the last folder of the path, so the root must already exist. A folder left
    // by an earlier run also makes it fail, so the "Unable to create" line is normal then.
    if (!s_downloadPathAttempted) {
        // Owner-only: the folder holds the child's writings and records. The process umask is
        // left alone (it can only take permissions away).
        if (mkdir(path.c_str(), 0700) == 0)
            log("Directory created,%s", path.c_str());
        else
            log("Unable to create directory,%s", path.c_str());
        // Set after a failure too: later calls return the path without trying again.
        s_downloadPathAttempted = true;
    }
    return path;
}

void cleanCache() {
    const std::string cache = getCachePath();
    DIR* dir = opendir(cache.c_str());
    if (!dir) {
        log("file open fail");
        return;
    }
    // List first, then remove, so removing never disturbs the listing.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    // A failed removal is only logged, and the loop goes on to the next name.
    for (const std::string& name : names) {
        log("sonDir=%s\n", name.c_str());
        if (name == "." || name == "..") continue;
        const std::string fileName = cache + "/" + name;
        // remove() takes files, links and empty folders; a folder with content stays.
        if (std::remove(fileName.c_str()) == 0)
            log("fileName=%s\n", fileName.c_str());
        else
            log("remove fail fileName=%s\n", fileName.c_str());
    }
    closedir(dir);
}

void openUrl(const char* url, std::function<void()> onOpened, std::function<void()> onRefused) {
    // The link is copied into the callback, which therefore doesn't depend on the caller's pointer
    // staying valid until the gate is answered.
    ParentalGateViewController::ask(
        [link = std::string(url ? url : ""), onOpened = std::move(onOpened)] {
            Host::getInstance()->openurl(link);
            if (onOpened) onOpened();
        },
        std::move(onRefused));
}

namespace detail {
void resetDownloadPathAttempt() {
    s_downloadPathAttempted = false;
}
}  // namespace detail
