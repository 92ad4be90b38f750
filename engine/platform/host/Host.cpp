/*
 * Keeps the process-wide host and listener and passes ad events from one to the other. Events that
 * arrive while no listener is set are dropped.
 */
#include "engine/platform/host/Host.h"

namespace engine {

namespace {
// Created on first use and never left null, so callers of getInstance need no null check.
std::unique_ptr<Host>& installed() {
    static std::unique_ptr<Host> host = std::make_unique<Host>();
    return host;
}
HostListener* s_listener = nullptr;
}  // namespace

Host* Host::getInstance() {
    return installed().get();
}

void Host::setInstance(std::unique_ptr<Host> host) {
    // Destroys the previous host, so pointers obtained earlier from getInstance become invalid.
    installed() = host ? std::move(host) : std::make_unique<Host>();
}

void Host::setListener(HostListener* listener) {
    s_listener = listener;
}
HostListener* Host::getListener() {
    return s_listener;
}

void Host::nativeAdBannerDidReceiveAd(int width, int height) {
    if (s_listener) s_listener->adBannerDidReceiveAd(width, height);
}
void Host::nativeAdBannerDidCloseAd() {
    if (s_listener) s_listener->adBannerDidCloseAd();
}
void Host::nativeAdInsertWillShow() {
    if (s_listener) s_listener->adInsertWillShow();
}
void Host::nativeAdInsertDidClose() {
    if (s_listener) s_listener->adInsertDidClose();
}

}  // namespace engine
