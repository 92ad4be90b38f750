// The version check and the app center against a hostile maker's server on 127.0.0.1: a version
// document nested 1,001 deep, banners and icons that are picture bombs, bodies without end, a
// stated 1 GB body and a redirect to file://; and lists of many large pictures that are each
// valid. The app keeps running, every frame stays short and the memory stays bounded while all of
// it is fetched and refused or shown. (Before: an abort at start, a 45 s frame and 13.5 GB; 60
// valid 4096 x 4096 pictures took 6.6 GB and a 10.8 s frame.)

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/common/ObjString.h"
#include "Classes/common/PictureRequest.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/MoreAppViewController.h"
#include "Classes/scene/UIViewAppItem.h"
#include "Classes/scene/UIViewHomeItemTop.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/platform/http/HttpTransport.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/render/Image.h"
#include "engine/render/LimitedTextureCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/ui/TableView.h"
#include "tests/app/scene/AppCenterFixture.h"
#include "tests/support/HostilePictures.h"

using namespace engine;
using namespace lianzi::test;
namespace fs = std::filesystem;

namespace {

// ThreadSanitizer checks every memory access: frames of any screen take several times as long.
#if defined(__SANITIZE_THREAD__)
constexpr double kSanitizerSlowdown = 10;
// ThreadSanitizer decodes them about ten times as slowly: fewer, for the same races.
constexpr int kManyPictures = 12;
#else
constexpr double kSanitizerSlowdown = 1;
constexpr int kManyPictures = 60;
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The memory the app holds: its resident pages; under a sanitizer, whose quarantine of freed
// blocks, shadow and red zones fill the resident pages besides the app's own (a run of 300 MB took
// 743 MB under AddressSanitizer, 1.4 GB under ThreadSanitizer), the heap blocks in use.
size_t residentBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#endif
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

// A valid side x side PNG of one colour (a few hundred KB at 4096: it compresses well).
std::string largePng(const std::string& dir, int side) {
    ImageData image;
    image.width = side;
    image.height = side;
    image.rgba.resize(size_t(side) * side * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 30;
        image.rgba[i + 1] = 140;
        image.rgba[i + 2] = 220;
        image.rgba[i + 3] = 255;
    }
    const std::string path = dir + "/large.png";
    if (!Image::savePng(image, path)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

class HostileServerTest : public AppCenterTest {
protected:
    void TearDown() override {
        AppCheckVersion::sharedAppCheckVersion()->setStrAppstoreAppId(nullptr);
        AppCenterTest::TearDown();
    }

    struct Run {
        std::vector<double> frames;
        size_t peak = 0;
        bool quiet = false;
    };
    // Frames until every transfer and decode has ended (30 quiet frames) or 60 s pass, `each`
    // run before every frame; the frames' times and the peak resident memory.
    Run pump(const std::function<void(int frame)>& each = nullptr) {
        Run run;
        run.peak = residentBytes();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int quiet = 0;
        for (int frame = 0; std::chrono::steady_clock::now() < end && quiet < 30; ++frame) {
            if (each) each(frame);
            const auto start = std::chrono::steady_clock::now();
            headless().step();
            run.frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            run.peak = std::max(run.peak, residentBytes());
            const bool idle =
                HttpTransport::runningWorkerCount() == 0 && AsyncImageLoader::runningWorkerCount() == 0;
            quiet = idle && frame > 120 ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        run.quiet = quiet == 30;
        return run;
    }
    // The goals: under 400 MB, frames short (bounds wide enough for a loaded machine and the
    // sanitizers: the faults were seconds).
    void expectGoals(const Run& run) {
        EXPECT_TRUE(run.quiet) << "every transfer and decode has ended";
        ASSERT_FALSE(run.frames.empty());
        std::vector<double> sorted = run.frames;
        std::sort(sorted.begin(), sorted.end());
        RecordProperty("frames", int(sorted.size()));
        RecordProperty("longest_frame_ms", int(sorted.back()));
        RecordProperty("peak_resident_mb", int(run.peak >> 20));
        EXPECT_LT(run.peak, size_t(400) << 20) << "peak resident memory " << (run.peak >> 20) << " MB";
        EXPECT_LT(sorted[sorted.size() * 95 / 100], 50.0 * kSanitizerSlowdown) << "95th percentile frame";
        EXPECT_LT(sorted.back(), 500.0 * kSanitizerSlowdown) << "longest frame";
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
    // Asked for by one banner and one icon, once each: a redirect the client refuses is final.
    EXPECT_LE(hostile.hits("/to-file"), 2);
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

TEST_F(HostileServerTest, ListsOfManyLargeValidPicturesKeepMemoryAndFramesWithinTheGoals) {
    // 60 banners and 60 icons (12 of each under ThreadSanitizer), each a valid 4096 x 4096 picture that
    // passes the size check on its own, at an address of its own.
    const std::string large = largePng(headless().tempDir(), 4096);
    ASSERT_FALSE(large.empty());
    constexpr int kPictures = kManyPictures;
    std::vector<AppEntry> banners, apps;
    for (int i = 0; i < kPictures; ++i) {
        const std::string b = "/large/banner" + std::to_string(i) + ".png";
        const std::string a = "/large/icon" + std::to_string(i) + ".png";
        hostile.put(b, large, 200, "image/png");
        hostile.put(a, large, 200, "image/png");
        banners.push_back({"横幅", "http://example.org/b", hostile.url(b), ""});
        apps.push_back({"应用" + std::to_string(i), "http://example.org/a", "", hostile.url(a)});
    }
    server.put(kHome, appDocument(banners), 200, "application/json");
    server.put(kSort,
               "{\"list\": [{\"title\": \"a\", \"url\": " + jsonText(server.url("/list/a.json")) + "}]}", 200,
               "application/json");
    putList("a", apps);

    MoreAppViewController* panel = MoreAppViewController::sharedMoreAppViewController();
    panel->show();
    // Down the whole list and back up, a little each frame, so that every row is made (and most
    // made again) while the pictures arrive; then the rows at the top stay.
    const Run run = pump([&](int frame) {
        TableView* table = panel->getTable();
        if (!table) return;
        if (frame > 240) return;
        const float far = table->minContainerOffset().y;
        const float t = float(frame) / 120.0f;  // 0..2: down, then up
        table->setContentOffset(Vec2(0, far * (t < 1 ? 1 - t : t - 1)));
    });
    expectGoals(run);
    EXPECT_GE(hostile.hitsUnder("/large/banner"), kPictures) << "every banner was asked for";
    EXPECT_GE(hostile.hitsUnder("/large/icon"), kPictures / 2) << "the rows' icons were asked for";
    // What is kept stays under its ceiling, and so did what was decoded at once.
    EXPECT_LE(downloadedPictures().bytes(), downloadedPictures().ceiling());
    EXPECT_LE(AsyncImageLoader::peakDecodingBytes(), AsyncImageLoader::decodeBudget());
    // The pictures are shown, no larger than they are drawn.
    int shown = 0;
    for (int i = 0; i < kPictures; ++i) {
        UIViewHomeItemTop* item = panel->getBannerItem(i);
        if (!item || !item->getPicture()->hasTexture()) continue;
        ++shown;
        EXPECT_LE(item->getPicture()->getTexture()->getPixelsWide(), int(item->getContentSize().width)) << i;
    }
    EXPECT_GE(shown, 4) << "as many banners as fit under the ceiling are shown";
    RecordProperty("banners_shown", shown);
    // The icons of the rows on screen, each no larger than the column it is drawn in.
    int icons = 0;
    std::function<void(Node*)> visit = [&](Node* node) {
        if (auto* item = dynamic_cast<UIViewAppItem*>(node)) {
            Sprite* icon = item->getIcon();
            if (icon->hasTexture()) {
                ++icons;
                EXPECT_LE(icon->getContentSize().width * icon->getScaleX(),
                          item->getContentSize().width * 0.25f + 1);
                EXPECT_LE(icon->getTexture()->getPixelsWide(), 4096 / 8) << "not decoded whole";
            }
        }
        for (Node* child : node->getChildren()) visit(child);
    };
    visit(panel);
    EXPECT_GE(icons, 2);
}
