#pragma once
// A host that keeps the app's files in folders of its own file system and has no ad service: the
// desktop and the browser. The storage root is created (owner-only) when the host is made and is
// always present; the cache folder is created when first asked for. The ad calls are accepted and
// do nothing. Links are opened only when they are http or https addresses (scheme in any case);
// how one is opened, and any further rule, is the back end's.

#include <string>

#include "engine/platform/host/Host.h"

namespace engine {

class FolderHost : public Host {
public:
    std::optional<std::string> getAppVersion() override { return m_appVersion; }
    std::optional<std::string> getSDCardPath() override { return m_dataRoot; }
    std::optional<bool> isSDCardExist() override { return true; }
    std::optional<std::string> getDownloadPath() override { return m_dataRoot; }
    std::optional<std::string> getPackege() override { return m_packageName; }
    std::optional<std::string> getCachePath() override;
    // Refused links are logged and reported as handled (true), as opened ones are.
    bool openurl(const std::string& url) override;
    bool adBanner_setAppIdOrKey(const std::string&, const std::string&) override { return true; }
    bool adBanner_show(bool, int) override { return true; }
    bool adIndsert_setAppIdOrKey(const std::string&, const std::string&) override { return true; }
    bool adIndsert_show() override { return true; }

    // True for http:// and https:// addresses (scheme in any case).
    static bool isHttpUrl(const std::string& url);
    // mkdir -p; new folders are owner-only, existing ones are left as they are. Logs a failure.
    static bool makeDirectories(const std::string& path);

protected:
    // `kind` names the host in the log line that reports its folders.
    FolderHost(const char* kind, std::string appVersion, std::string packageName, std::string dataRoot,
               std::string cacheDir);
    const std::string& dataRoot() const { return m_dataRoot; }
    const std::string& cacheDir() const { return m_cacheDir; }

    // Whether `url` may be opened; by default any http or https address.
    virtual bool acceptsLink(const std::string& url) const { return isHttpUrl(url); }
    // Opens an accepted link. Returns what openurl returns.
    virtual bool openLink(const std::string& url) = 0;

private:
    std::string m_appVersion;
    std::string m_packageName;
    std::string m_dataRoot;
    std::string m_cacheDir;
    bool m_cacheMade = false;
};

}  // namespace engine
