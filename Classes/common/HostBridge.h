#pragma once
// The app's way to the host (engine/platform/host): each wrapper falls back when the host lacks
// the method. Also the app's folders built from the host's paths, and emptying the cache.

#include <functional>
#include <string>

std::string getAppVersion();  // "2.0" when the host gives none
std::string getSDCardPath();  // "" when missing
bool isSDCardExist();         // false when missing
std::string getPackege();     // "" when missing
std::string getCachePath();   // "" when missing
// Host's external storage when it is usable, else its download path ("" when missing).
std::string getDownloadPath_Root();
// getDownloadPath_Root() + "/" + getPackege(): the folder of the app's own files (records,
// pictures). The first call of the process tries to create it, owner-only (0700); a failure is
// only logged and the path is returned all the same.
std::string getDownloadPath();
// Removes the files and empty folders directly inside the cache folder (no recursion). A missing
// folder is logged ("file open fail") and left alone.
void cleanCache();
// Every link out of the app goes here: the parental gate (ParentalGateViewController) is asked
// first, and the host opens the link (nullptr sent as "") only once it is passed; then `onOpened`
// runs. A gate closed or failed opens nothing and runs `onRefused`.
void openUrl(const char* url, std::function<void()> onOpened = {}, std::function<void()> onRefused = {});

namespace detail {
// Forgets that the download folder was created (tests).
void resetDownloadPathAttempt();
}  // namespace detail
