// The version checker of an app: made once for the app's run, with no transfer until the menu
// starts a check; a new app has a checker of its own.

#include <gtest/gtest.h>

#include "Classes/AppDelegate.h"
#include "Classes/scene/AppCheckVersion.h"
#include "engine/base/Ref.h"
#include "engine/platform/http/HttpTransport.h"

using engine::HttpTransport;

TEST(AppCheckVersionOfTheApp, MadeOnceForTheAppWithoutNetworkActivityAndNewForANewApp) {
    const int workers = HttpTransport::runningWorkerCount();
    engine::RefPtr<AppCheckVersion> first;
    {
        AppDelegate app;
        first = AppCheckVersion::sharedAppCheckVersion();
        EXPECT_EQ(first.get(), AppCheckVersion::sharedAppCheckVersion());
        EXPECT_EQ(first.get(), app.getVersionCheck());
        EXPECT_EQ(first->getHttpRequest(), nullptr);
        EXPECT_EQ(HttpTransport::runningWorkerCount(), workers);
    }
    AppDelegate next;
    EXPECT_NE(AppCheckVersion::sharedAppCheckVersion(), first.get());
    EXPECT_EQ(AppCheckVersion::sharedAppCheckVersion()->getHttpRequest(), nullptr);
}
