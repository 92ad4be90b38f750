// The seam between the desktop program and the app: installs the desktop host and the settings
// store, wires minimise/restore to the app's background and foreground handlers, and hands over to
// the app's launch handler.
#include "desktop/FirstScene.h"

#include <memory>

#include "Classes/AppDelegate.h"
#include "Classes/common/HostBridge.h"
#include "desktop/DesktopApp.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/desktop/DesktopHost.h"

#ifndef LIANZI_PACKAGE_NAME
#define LIANZI_PACKAGE_NAME "org.lianzi.app"
#endif
#ifndef LIANZI_APP_VERSION
#define LIANZI_APP_VERSION "2.0"
#endif

using namespace engine;

namespace lianzi::desktop {

void runFirstScene(DesktopApp& app) {
    DesktopHost::Options host;
    host.appVersion = LIANZI_APP_VERSION;
    host.packageName = LIANZI_PACKAGE_NAME;
    host.dataDir = app.dataDir();
    host.cacheDir = app.cacheDir();
    // A headless run (tests, the tour) never starts a browser.
    if (app.options().headless) host.launcher.clear();
    Host::setInstance(std::make_unique<DesktopHost>(host));
    log("lianzi: host %s", Host::getInstance()->name());

    // The settings live in the app's own folder, beside its records.
    UserDefault::setStorePath(getDownloadPath_Root() + "/" + getPackege() + "/UserDefault.xml");

    // One launch handler for the run; the window's minimise and restore reach it.
    static AppDelegate delegate;
    app.onEnterBackground = [] { delegate.applicationDidEnterBackground(); };
    app.onEnterForeground = [] { delegate.applicationWillEnterForeground(); };
    delegate.applicationDidFinishLaunching();
}

}  // namespace lianzi::desktop
