#pragma once
// The host in a web browser. The storage root is a folder of the page's file system that lives in
// the browser's IndexedDB (mounted and loaded by the page before the program starts; every change
// is written back by the page, see web/persist.js); the cache folder is memory only. Links open in
// a new tab, and only http and https links. There is no ad service: the ad calls are accepted and
// do nothing.

#include <string>

#include "engine/platform/host/Host.h"

namespace engine {

class WebHost : public Host {
public:
    struct Options {
        std::string appVersion = "2.0";
        std::string packageName;
        std::string dataDir = "/data";    // storage root (persistent)
        std::string cacheDir = "/cache";  // cache folder (gone when the tab closes)
    };

    explicit WebHost(Options options);
    const char* name() const override { return "web"; }

    std::optional<std::string> getAppVersion() override { return m_options.appVersion; }
    std::optional<std::string> getSDCardPath() override { return m_options.dataDir; }
    std::optional<bool> isSDCardExist() override { return true; }
    std::optional<std::string> getDownloadPath() override { return m_options.dataDir; }
    std::optional<std::string> getPackege() override { return m_options.packageName; }
    std::optional<std::string> getCachePath() override;
    bool openurl(const std::string& url) override;
    bool adBanner_setAppIdOrKey(const std::string&, const std::string&) override { return true; }
    bool adBanner_show(bool, int) override { return true; }
    bool adIndsert_setAppIdOrKey(const std::string&, const std::string&) override { return true; }
    bool adIndsert_show() override { return true; }

    // True for the addresses openurl passes on: http:// and https:// (scheme in any case), with no
    // control characters.
    static bool isOpenableUrl(const std::string& url);

private:
    Options m_options;
};

}  // namespace engine
