#pragma once
// The host in a web browser. The storage root is a folder of the page's file system that lives in
// the browser's IndexedDB (mounted and loaded by the page before the program starts; every change
// is written back by the page, see web/persist.js); the cache folder is memory only. Links open in
// a new tab, and only http and https links. There is no ad service: the ad calls are accepted and
// do nothing.

#include <string>

#include "engine/platform/host/FolderHost.h"

namespace engine {

class WebHost : public FolderHost {
public:
    struct Options {
        std::string appVersion = "2.0";
        std::string packageName;
        std::string dataDir = "/data";    // storage root (persistent)
        std::string cacheDir = "/cache";  // cache folder (gone when the tab closes)
    };

    explicit WebHost(Options options);
    const char* name() const override { return "web"; }

    // True for the addresses openurl passes on: http:// and https:// (scheme in any case), with no
    // control characters.
    static bool isOpenableUrl(const std::string& url);

protected:
    bool acceptsLink(const std::string& url) const override { return isOpenableUrl(url); }
    bool openLink(const std::string& url) override;
};

}  // namespace engine
