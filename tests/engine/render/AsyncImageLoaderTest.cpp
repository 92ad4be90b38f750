// Background picture decoding: the texture arrives on the main thread during a frame; missing and
// broken files fail without a crash; cancelled loads call nothing and let go of their callbacks.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/AsyncImageLoader.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

// Counts both kinds of callback, so a test can tell a missing call from a repeated one. The
// texture pointer does not own anything and is only compared.
struct Outcome {
    int loaded = 0, failed = 0;
    int width = 0, height = 0;
    bool onMainThread = false;
    Texture2D* texture = nullptr;
};

// A load decodes on a worker, and its callbacks run during a later frame of the headless engine.
// Tests therefore pump frames through waitFor and read the results from an Outcome that the
// callbacks fill.
class AsyncImageLoaderTest : public lianzi::test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_main = std::this_thread::get_id();
        headless().run(Scene::create());
    }
    void TearDown() override {
        // Workers must end and their last results be handled by a frame while the engine still
        // exists; only then is it torn down.
        waitFor([] { return AsyncImageLoader::runningWorkerCount() == 0; });
        headless().frames(1);
        HeadlessTest::TearDown();
    }
    std::string picture(const std::string& name, int w, int h) {
        ImageData image;
        image.width = w;
        image.height = h;
        // Four bytes per pixel: 37 by 21 gives 3108. The cast comes first, so the product is
        // computed in size_t and not in int.
        image.rgba.assign(static_cast<size_t>(w) * h * 4, 200);
        std::string path = headless().tempDir() + "/" + name;
        EXPECT_TRUE(Image::savePng(image, path));
        return path;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string path = headless().tempDir() + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The outcome is held by reference and must outlive the load. Without withFailure the failure
    // callback is an empty function. Dropping the returned ticket does not cancel the load;
    // several tests ignore it and still get their result.
    AsyncImageLoader::Ticket load(const std::string& path, Outcome& out, bool withFailure = true) {
        auto onLoaded = [this, &out](Texture2D* t) {
            ++out.loaded;
            out.texture = t;
            out.width = t->getPixelsWide();
            out.height = t->getPixelsHigh();
            out.onMainThread = std::this_thread::get_id() == m_main;
        };
        AsyncImageLoader::FailedCallback onFailed;
        if (withFailure)
            onFailed = [this, &out] {
                ++out.failed;
                out.onMainThread = std::this_thread::get_id() == m_main;
            };
        return AsyncImageLoader::load(path, onLoaded, onFailed);
    }
    // Frames until `done` holds (real time passes for the workers), at most 10 s.
    bool waitFor(const std::function<bool()>& done) { return headless().pumpUntil(done, 10.0); }
    std::thread::id m_main;
};

TEST_F(AsyncImageLoaderTest, ThePictureArrivesAsACachedTextureOnTheMainThread) {
    std::string path = picture("a.png", 37, 21);
    Outcome out;
    AsyncImageLoader::Ticket ticket = load(path, out);
    EXPECT_EQ(out.loaded, 0);  // never during the call
    ASSERT_TRUE(waitFor([&] { return out.loaded + out.failed > 0; }));
    EXPECT_EQ(out.loaded, 1);
    EXPECT_EQ(out.failed, 0);
    EXPECT_TRUE(out.onMainThread);
    // Width and height differ on purpose, so swapped sides would be noticed.
    EXPECT_EQ(out.width, 37);
    EXPECT_EQ(out.height, 21);
    EXPECT_TRUE(ticket.isDone());
    // The full path is the cache key, and the cache holds the very texture the callback received.
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(path), out.texture);
    headless().frames(3);
    EXPECT_EQ(out.loaded, 1);
}

TEST_F(AsyncImageLoaderTest, MissingAndBrokenFilesFailWithoutCrashing) {
    // A real PNG cut short.
    std::ifstream whole(picture("whole.png", 64, 64), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // The first half starts like a valid PNG, so the failure comes from the missing rest.
    const std::string truncated = file("truncated.png", bytes.substr(0, bytes.size() / 2));
    const std::pair<const char*, std::string> cases[] = {
        {"missing", headless().tempDir() + "/absent.png"},
        {"empty name", ""},
        {"empty file", file("empty.png", "")},
        {"text", file("text.png", "this is not a picture at all")},
        {"PNG signature then garbage",
         file("sig.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x7f'))},
        {"truncated", truncated},
        {"a folder", headless().tempDir()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Outcome out;
        load(c.second, out);
        ASSERT_TRUE(waitFor([&] { return out.loaded + out.failed > 0; }));
        // Two more frames, so that a second failure call or a late success would be counted.
        headless().frames(2);
        EXPECT_EQ(out.loaded, 0);
        EXPECT_EQ(out.failed, 1);
        EXPECT_TRUE(out.onMainThread);
    }
}

TEST_F(AsyncImageLoaderTest, ABrokenFileWithoutAFailureCallbackCallsNothingAndLogs) {
    std::string path = file("broken.png", "garbage");
    Outcome out;
    AsyncImageLoader::Ticket ticket = load(path, out, false);
    // With no failure callback the ticket is the only sign that the load has ended.
    ASSERT_TRUE(waitFor([&] { return ticket.isDone(); }));
    headless().frames(2);
    EXPECT_EQ(out.loaded, 0);
    EXPECT_TRUE(headless().logContains("AsyncImageLoader: cannot load " + path));
}

TEST_F(AsyncImageLoaderTest, ACancelledLoadCallsNothingAndReleasesItsCallbacksAtOnce) {
    std::string path = picture("c.png", 300, 300);
    auto owner = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owner;
    int calls = 0;
    // Both callbacks hold a copy of the owner, so the watch expires only when both have been
    // released.
    AsyncImageLoader::Ticket ticket = AsyncImageLoader::load(
        path, [owner, &calls](Texture2D*) { ++calls; }, [owner, &calls] { ++calls; });
    owner.reset();
    EXPECT_FALSE(watch.expired());
    // No frame has run since the load began, so even a worker that is already done cannot have
    // delivered yet.
    ticket.cancel();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(ticket.isCancelled());
    // The worker may still be busy after the cancel. Waiting for it and then running frames shows
    // that its late result calls nothing.
    ASSERT_TRUE(waitFor([] { return AsyncImageLoader::runningWorkerCount() == 0; }));
    headless().frames(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(AsyncImageLoaderTest, ManyLoadsAtOnceEachGetTheirOwnPicture) {
    constexpr int kLoads = 16;
    // Sized up front, because the callbacks keep references to the elements.
    std::vector<Outcome> outs(kLoads);
    // Each picture has its own size, so a mix-up shows: number 3 is 13 by 8.
    for (int i = 0; i < kLoads; ++i) load(picture("m" + std::to_string(i) + ".png", 10 + i, 5 + i), outs[i]);
    ASSERT_TRUE(waitFor([&] {
        for (const auto& o : outs)
            if (o.loaded + o.failed == 0) return false;
        return true;
    }));
    for (int i = 0; i < kLoads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outs[i].loaded, 1);
        EXPECT_EQ(outs[i].width, 10 + i);
        EXPECT_EQ(outs[i].height, 5 + i);
    }
}

TEST_F(AsyncImageLoaderTest, WithoutCachingTheTextureStaysOutOfTheCache) {
    std::string path = picture("u.png", 8, 8);
    // Counts only non-null textures, so a null one would leave it at 0 and make the wait fail.
    int loaded = 0;
    AsyncImageLoader::Options options;
    options.cacheTexture = false;
    AsyncImageLoader::load(
        path, [&](Texture2D* t) { loaded += t != nullptr; }, nullptr, options);
    ASSERT_TRUE(waitFor([&] { return loaded > 0; }));
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(path), nullptr);
}

}  // namespace
