// The version check and the app center against a hostile maker's server on 127.0.0.1: a version
// document nested 1,001 deep, banners and icons that are picture bombs, bodies without end, a
// stated 1 GB body and a redirect to file://. The app keeps running, every frame stays short and
// the memory stays bounded while all of it is fetched and refused. (Before: an abort at start, a
// 45 s frame and 13.5 GB.)

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/common/ObjString.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/MoreAppViewController.h"
#include "Classes/scene/UIViewHomeItemTop.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "tests/app/scene/AppCenterFixture.h"
#include "tests/support/HostilePictures.h"

using namespace engine;
using namespace lianzi::test;
namespace fs = std::filesystem;

namespace {

// ThreadSanitizer checks every memory access: frames of any screen take several times as long.
#if defined(__SANITIZE_THREAD__)
constexpr double kSanitizerSlowdown = 10;
#else
constexpr double kSanitizerSlowdown = 1;
#endif

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
}

// The hostile routes on a server of their own beside the fixture's.
class HostileServer : public LocalServer {
public:
    HostileServer() {
        put("/deep.json", std::string(1001, '['), 200, "application/json");
        put("/bomb.jpg", jpegClaiming(16384, 16384), 200, "image/jpeg");
        put("/bomb.png", pngClaiming(16384, 16384, 64 * 1024), 200, "image/png");
        putRedirect("/to-file", "file:///etc/passwd");
        putHuge("/huge", "application/json", '[');
        putEndless("/endless", "image/png", 'x');
    }
};

}  // namespace

class HostileServerTest : public AppCenterTest {
protected:
    void TearDown() override {
        AppCheckVersion::sharedAppCheckVersion()->setStrAppstoreAppId(nullptr);
        AppCenterTest::TearDown();
    }
    HostileServer hostile;
};

TEST_F(HostileServerTest, TheAppKeepsRunningWithShortFramesAndBoundedMemory) {
    const std::vector<std::string> pictures = {"/bomb.jpg", "/bomb.png", "/endless", "/huge", "/to-file"};
    std::vector<AppEntry> banners, apps;
    for (const std::string& p : pictures) {
        banners.push_back({"横幅", "http://example.org/b", hostile.url(p), ""});
        apps.push_back({"应用", "http://example.org/a", "", hostile.url(p)});
    }
    server.put(kHome, appDocument(banners), 200, "application/json");
    // The categories: one of ordinary apps with hostile icons, one of a list without end, one of
    // a list of a stated 1 GB, one nested past the limit.
    server.put(kSort,
               "{\"list\": [{\"title\": \"a\", \"url\": " + jsonText(server.url("/list/a.json")) +
                   "}, {\"title\": \"b\", \"url\": " + jsonText(hostile.url("/endless")) +
                   "}, {\"title\": \"c\", \"url\": " + jsonText(hostile.url("/huge")) +
                   "}, {\"title\": \"d\", \"url\": " + jsonText(hostile.url("/deep.json")) + "}]}",
               200, "application/json");
    putList("a", apps);

    AppCheckVersion* checker = AppCheckVersion::sharedAppCheckVersion();
    checker->setStrAppstoreAppId(ObjString::create(hostile.url("/deep.json")));
    checker->checkVersionAppStore();
    MoreAppViewController* panel = MoreAppViewController::sharedMoreAppViewController();
    panel->show();

    std::vector<double> frames;
    size_t peak = residentBytes();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int quiet = 0;
    while (std::chrono::steady_clock::now() < end && quiet < 30) {
        const auto start = std::chrono::steady_clock::now();
        headless().step();
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        peak = std::max(peak, residentBytes());
        const bool idle =
            HttpTransport::runningWorkerCount() == 0 && AsyncImageLoader::runningWorkerCount() == 0;
        quiet = idle ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(quiet, 30) << "every transfer and decode has ended";
    for (const std::string& p : {"/deep.json", "/bomb.jpg", "/bomb.png", "/endless", "/huge", "/to-file"})
        EXPECT_GE(hostile.hits(p), 1) << p << " was asked for";
    RecordProperty("frames", int(frames.size()));
    RecordProperty("longest_frame_ms", int(*std::max_element(frames.begin(), frames.end())));
    RecordProperty("peak_resident_mb", int(peak >> 20));
    ASSERT_NE(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_TRUE(panel->isRunning());
    EXPECT_LT(peak, size_t(400) << 20) << "peak resident memory " << (peak >> 20) << " MB";
    // Bounds wide enough for a loaded machine and the sanitizers: the faults were 15 s to 45 s.
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LT(sorted[sorted.size() * 95 / 100], 50.0 * kSanitizerSlowdown) << "95th percentile frame";
    EXPECT_LT(sorted.back(), 500.0 * kSanitizerSlowdown) << "longest frame";
    for (const auto& entry : fs::directory_iterator(cacheDir()))
        EXPECT_LE(fs::file_size(entry.path()), MCHttpRequest::kPictureMaxBytes) << entry.path();
    EXPECT_FALSE(panel->getBannerItem(0) && panel->getBannerItem(0)->getPicture()->hasTexture());
}
