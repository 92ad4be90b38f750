#pragma once
// The desktop host. Storage root $XDG_DATA_HOME (default ~/.local/share), cache folder
// $XDG_CACHE_HOME/<package> (default ~/.cache/<package>), both created owner-only when missing;
// the program's --data-dir and --cache-dir arrive as Options and override them. Links open through xdg-open,
// started directly (no shell) with the address as its one argument, and only for http and https addresses.
// There is no ad service: the ad calls are accepted and do nothing.

#include <string>

#include "engine/platform/host/Host.h"

namespace engine {

class DesktopHost : public Host {
public:
    struct Options {
        std::string appVersion = "2.0";
        std::string packageName;
        std::string dataDir;   // storage root; empty = the XDG data folder
        std::string cacheDir;  // cache folder itself; empty = the XDG cache folder + "/" + package
        // Program that opens a link (looked up on PATH); empty opens none (headless runs).
        std::string launcher = "xdg-open";
        bool waitForLauncher = false;  // wait for the launcher to exit (tests)
    };

    explicit DesktopHost(Options options);
    const char* name() const override { return "desktop"; }

    const std::string& getDataRoot() const { return m_dataRoot; }
    const std::string& getCacheDir() const { return m_cacheDir; }

    std::optional<std::string> getAppVersion() override { return m_options.appVersion; }
    std::optional<std::string> getSDCardPath() override { return m_dataRoot; }
    std::optional<bool> isSDCardExist() override { return true; }
    std::optional<std::string> getDownloadPath() override { return m_dataRoot; }
    std::optional<std::string> getPackege() override { return m_options.packageName; }
    std::optional<std::string> getCachePath() override;
    bool openurl(const std::string& url) override;
    bool adBanner_setAppIdOrKey(const std::string&, const std::string&) override { return true; }
    bool adBanner_show(bool, int) override { return true; }
    bool adIndsert_setAppIdOrKey(const std::string&, const std::string&) override { return true; }
    bool adIndsert_show() override { return true; }

    // True for the addresses openurl passes on: http:// and https:// (scheme in any case).
    static bool isOpenableUrl(const std::string& url);

private:
    Options m_options;
    std::string m_dataRoot;
    std::string m_cacheDir;
    bool m_cacheMade = false;
};

}  // namespace engine
