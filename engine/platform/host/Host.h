#pragma once
// The host the app runs in: paths, the app version, opening links and advertisements (the static
// methods of the Android host activity), and the callbacks the host makes back (ad events).
// Any method may be missing on a given host: the getters then return nullopt and the actions
// return false, and the caller falls back. The base class is a host that offers nothing.
//
// Back ends: host/desktop (XDG paths, xdg-open), host/jni (the Android activity through JNI),
// host/web (a browser tab: IndexedDB storage, new tabs), host/recording (tests); the desktop and
// web hosts share FolderHost. The program makes its host and the app's launch installs it with
// Host::setInstance (Classes/AppLaunch); tests install theirs directly.

#include <memory>
#include <optional>
#include <string>

namespace engine {

// Callbacks from the host, delivered on the engine's main thread. Each does nothing by default.
class HostListener {
public:
    virtual ~HostListener() = default;
    virtual void adBannerDidReceiveAd(int /*width*/, int /*height*/) {}
    virtual void adBannerDidCloseAd() {}
    virtual void adInsertWillShow() {}
    virtual void adInsertDidClose() {}
};

class Host {
public:
    virtual ~Host() = default;
    virtual const char* name() const { return "none"; }

    // The installed host; a host that offers nothing until one is installed.
    static Host* getInstance();
    // Replaces the host (the old one is destroyed). nullptr goes back to the empty host.
    static void setInstance(std::unique_ptr<Host> host);

    // The one listener for host callbacks (not owned; nullptr clears it). It stays when the host
    // is replaced.
    static void setListener(HostListener* listener);
    static HostListener* getListener();

    // The host's methods. Strings are UTF-8.
    virtual std::optional<std::string> getAppVersion() { return std::nullopt; }
    virtual std::optional<std::string> getSDCardPath() { return std::nullopt; }
    virtual std::optional<bool> isSDCardExist() { return std::nullopt; }
    virtual std::optional<std::string> getDownloadPath() { return std::nullopt; }
    virtual std::optional<std::string> getPackege() { return std::nullopt; }
    virtual std::optional<std::string> getCachePath() { return std::nullopt; }
    virtual bool openurl(const std::string& /*url*/) { return false; }
    virtual bool adBanner_setAppIdOrKey(const std::string& /*key*/, const std::string& /*second*/) {
        return false;
    }
    virtual bool adBanner_show(bool /*visible*/, int /*value*/) { return false; }
    virtual bool adIndsert_setAppIdOrKey(const std::string& /*key*/, const std::string& /*second*/) {
        return false;
    }
    virtual bool adIndsert_show() { return false; }

    // Back ends call these when the host reports an event; they reach the listener, if any.
    static void nativeAdBannerDidReceiveAd(int width, int height);
    static void nativeAdBannerDidCloseAd();
    static void nativeAdInsertWillShow();
    static void nativeAdInsertDidClose();
};

}  // namespace engine
