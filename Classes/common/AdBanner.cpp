/*
 * Passes ad requests on to the host and carries its banner events back to one delegate. The host
 * listener is installed when the shared banner is first asked for, so that call has to come before
 * banner events can reach a delegate. Both shared objects are made on first use and kept for the
 * process.
 */
#include "Classes/common/AdBanner.h"

#include "engine/platform/host/Host.h"

using namespace engine;

namespace {

AdBanner* s_banner = nullptr;

// Host callbacks: banner events go to the banner's delegate, interstitial ones are dropped.
class AdEvents : public HostListener {
public:
    void adBannerDidReceiveAd(int width, int height) override {
        if (s_banner && s_banner->getDelegate()) s_banner->getDelegate()->adBannerDidReceiveAd(width, height);
    }
    void adBannerDidCloseAd() override {
        if (s_banner && s_banner->getDelegate()) s_banner->getDelegate()->adBannerDidCloseAd();
    }
};

AdEvents s_events;

}  // namespace

AdBanner* AdBanner::sharedAdBanner() {
    if (!s_banner) {
        // The constructor is protected, so a local subclass is what makes the object.
        struct Instance : AdBanner {};
        s_banner = new Instance();  // the one reference, kept for the process
        Host::setListener(&s_events);
    }
    return s_banner;
}

void AdBanner::addAd(const std::string& key, const std::string& second) {
    Host::getInstance()->adBanner_setAppIdOrKey(key, second);
}

void AdBanner::show(bool visible, int value) {
    Host::getInstance()->adBanner_show(visible, value);
    // Sent straight after the request, so it reports what was asked for, not what the host
    // displayed.
    if (m_delegate) m_delegate->adBannerDidShow(visible, value);
}

AdInsert* AdInsert::sharedAdInsert() {
    static AdInsert* instance = [] {
        struct Instance : AdInsert {};
        return static_cast<AdInsert*>(new Instance());
    }();
    return instance;
}

void AdInsert::setAppIdOrKey(const std::string& key, const std::string& second) {
    Host::getInstance()->adIndsert_setAppIdOrKey(key, second);
}

void AdInsert::show() {
    Host::getInstance()->adIndsert_show();
}
