// The version checker's singleton as the first of the process makes it (a test program of its
// own, see tests/CMakeLists.txt): other tests of a process use and keep it.

#include <gtest/gtest.h>

#include "Classes/scene/AppCheckVersion.h"
#include "engine/platform/http/HttpTransport.h"

using engine::HttpTransport;

TEST(AppCheckVersionShared, SingletonIsMadeOnceWithoutNetworkActivity) {
    const int workers = HttpTransport::runningWorkerCount();
    AppCheckVersion* a = AppCheckVersion::sharedAppCheckVersion();
    EXPECT_EQ(a, AppCheckVersion::sharedAppCheckVersion());
    EXPECT_EQ(a->getHttpRequest(), nullptr);
    EXPECT_EQ(HttpTransport::runningWorkerCount(), workers);
}
