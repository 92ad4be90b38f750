// The maker's server address: the build setting by default, another one from the host.

#include <gtest/gtest.h>

#include "Classes/common/MakerServer.h"

// The server address is shared by the whole program, so the test keeps the current one first and
// puts it back last. The checks are EXPECT, which carry on after a failure, so the restoring line
// is still reached.
TEST(MakerServer, AddressesAreTheServerFollowedByThePath) {
    const std::string saved = serverUrl();
    EXPECT_EQ(serverUrl(), LIANZI_SERVER_URL);
    const struct {
        const char* set;
        const char* expected;
    } cases[] = {
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000/tarvel/qiaolumen/version.json"},
        {"http://127.0.0.1:9000/", "http://127.0.0.1:9000/tarvel/qiaolumen/version.json"},
        {"https://example.org/base//", "https://example.org/base/tarvel/qiaolumen/version.json"},
        {"", LIANZI_SERVER_URL "/tarvel/qiaolumen/version.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        setServerUrl(c.set);
        // Trailing slashes are dropped before joining, so "base//" gives "base/tarvel/...", and an
        // empty setting falls back to LIANZI_SERVER_URL.
        EXPECT_EQ(serverAddress(kVersionDocumentPath), c.expected);
    }
    setServerUrl("http://h:1");
    EXPECT_EQ(serverAddress("tarvel/app_center/applist_sort.json"),
              "http://h:1/tarvel/app_center/applist_sort.json");
    setServerUrl(saved);
}
