#pragma once
// The desktop host. Storage root $XDG_DATA_HOME (default ~/.local/share), cache folder
// $XDG_CACHE_HOME/<package> (default ~/.cache/<package>), both created owner-only when missing;
// the program's --data-dir and --cache-dir arrive as Options and override them. Links open through xdg-open,
// started directly (no shell) with the address as its one argument, and only for http and https addresses.
// There is no ad service: the ad calls are accepted and do nothing.

#include <string>

#include "engine/platform/host/FolderHost.h"

namespace engine {

class DesktopHost : public FolderHost {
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

    const std::string& getDataRoot() const { return dataRoot(); }
    const std::string& getCacheDir() const { return cacheDir(); }

    // True for the addresses openurl passes on: http:// and https:// (scheme in any case).
    static bool isOpenableUrl(const std::string& url) { return isHttpUrl(url); }

protected:
    bool openLink(const std::string& url) override;

private:
    Options m_options;
};

}  // namespace engine
