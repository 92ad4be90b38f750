// The seam between the desktop program and the app: makes the desktop host, wires minimise/restore
// to the app's background and foreground handlers, and starts the app.
#include "desktop/FirstScene.h"

#include <memory>

#include "Classes/AppDelegate.h"
#include "Classes/AppLaunch.h"
#include "desktop/DesktopApp.h"
#include "engine/platform/host/desktop/DesktopHost.h"

using namespace engine;

namespace lianzi::desktop {

void runFirstScene(DesktopApp& app) {
    DesktopHost::Options host;
    host.appVersion = kAppVersion;
    host.packageName = kAppPackageName;
    host.dataDir = app.dataDir();
    host.cacheDir = app.cacheDir();
    // A headless run (tests, the tour) never starts a browser.
    if (app.options().headless) host.launcher.clear();

    AppDelegate& delegate = launchApp(std::make_unique<DesktopHost>(host));
    // The window's minimise and restore reach the launch handler.
    app.onEnterBackground = [&delegate] { delegate.applicationDidEnterBackground(); };
    app.onEnterForeground = [&delegate] { delegate.applicationWillEnterForeground(); };
    app.onTerminate = [&delegate] { delegate.applicationWillTerminate(); };
}

}  // namespace lianzi::desktop
