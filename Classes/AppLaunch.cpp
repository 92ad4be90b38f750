#include "Classes/AppLaunch.h"

#include "Classes/AppDelegate.h"
#include "Classes/common/HostBridge.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/host/Host.h"

#ifndef LIANZI_PACKAGE_NAME
#define LIANZI_PACKAGE_NAME "org.lianzi.app"
#endif
#ifndef LIANZI_APP_VERSION
#define LIANZI_APP_VERSION "2.0"
#endif

using namespace engine;

const char* const kAppVersion = LIANZI_APP_VERSION;
const char* const kAppPackageName = LIANZI_PACKAGE_NAME;

AppDelegate& launchApp(std::unique_ptr<Host> host) {
    Host::setInstance(std::move(host));
    log("lianzi: host %s", Host::getInstance()->name());

    // The settings live in the app's own folder, beside its records.
    UserDefault::setStorePath(getDownloadPath_Root() + "/" + getPackege() + "/UserDefault.xml");

    // One app for the process, never destroyed: its state (the course, the game list) is let go
    // with the process, not by static destructors after the engine has gone.
    static AppDelegate* delegate = new AppDelegate();
    delegate->applicationDidFinishLaunching();
    return *delegate;
}
