#pragma once
// The banner and interstitial advertisements, shown by the host. One banner and one interstitial
// for the process (sharedAdBanner / sharedAdInsert, never released). The banner passes the host's
// banner events to its delegate; interstitial events are accepted and ignored.

#include <string>

#include "engine/base/Ref.h"

class AdBanner;

class AdBannerDelegate {
public:
    virtual ~AdBannerDelegate() = default;
    virtual void adBannerDidReceiveAd(int /*width*/, int /*height*/) {}
    virtual void adBannerDidShow(bool /*visible*/, int /*value*/) {}
    virtual void adBannerDidCloseAd() {}
};

class AdBanner : public engine::Ref {
public:
    static AdBanner* sharedAdBanner();

    AdBannerDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(AdBannerDelegate* delegate) { m_delegate = delegate; }  // not owned

    // Prepares the banner: the ad application key and a second string (the hub passes " ").
    void addAd(const std::string& key, const std::string& second);
    // Shows (true) or hides the banner, then tells the delegate.
    void show(bool visible, int value);

protected:
    AdBanner() = default;

private:
    AdBannerDelegate* m_delegate = nullptr;
};

class AdInsert : public engine::Ref {
public:
    static AdInsert* sharedAdInsert();
    void setAppIdOrKey(const std::string& key, const std::string& second);
    void show();

protected:
    AdInsert() = default;
};
