// Background picture decoding: the texture arrives on the main thread during a frame; missing and
// broken files fail without a crash; cancelled loads call nothing and let go of their callbacks; a
// few decode at once, within the decode budget, to the size asked for, and a limited cache serves
// and bounds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/AsyncImageLoader.h"
#include "engine/render/Image.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/LimitedTextureCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;

namespace {

// Filled by the callbacks of one load. Both counters are kept so that a test can wait for either
// end and then check that the other one stayed at zero. The texture pointer does not own anything;
// holding on to the texture takes a RefPtr.
struct Outcome {
    int loaded = 0, failed = 0;
    int width = 0, height = 0;
    bool onMainThread = false;
    Texture2D* texture = nullptr;
};

// Runs the loader inside a headless engine with a scene. Tests start loads, pump frames until an
// Outcome is filled, and check it; files live in the engine's temporary folder, and their path
// doubles as the key in the texture cache.
class AsyncImageLoaderTest : public lianzi::test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        m_main = std::this_thread::get_id();
        headless().run(Scene::create());
    }
    // The workers must end first, then one frame handles what they posted, and only then may the
    // base class take the engine down.
    void TearDown() override {
        waitFor([] { return AsyncImageLoader::runningWorkerCount() == 0; });
        headless().frames(1);
        HeadlessTest::TearDown();
    }
    std::string picture(const std::string& name, int w, int h) {
        ImageData image;
        image.width = w;
        image.height = h;
        // Four bytes per pixel, all 200. The cast comes first so that the product is computed in
        // size_t and not in int.
        image.rgba.assign(static_cast<size_t>(w) * h * 4, 200);
        std::string path = headless().tempDir() + "/" + name;
        EXPECT_TRUE(Image::savePng(image, path));
        return path;
    }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string path = headless().tempDir() + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before the path is returned to a loader.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The callbacks refer to `out`, which must stay in place until the load has ended or was
    // cancelled. With `withFailure` false the failure callback is passed on empty.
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
    // Width and height differ, so a swap of the two would not go unnoticed.
    std::string path = picture("a.png", 37, 21);
    Outcome out;
    AsyncImageLoader::Ticket ticket = load(path, out);
    EXPECT_EQ(out.loaded, 0);  // never during the call
    ASSERT_TRUE(waitFor([&] { return out.loaded + out.failed > 0; }));
    EXPECT_EQ(out.loaded, 1);
    EXPECT_EQ(out.failed, 0);
    EXPECT_TRUE(out.onMainThread);
    EXPECT_EQ(out.width, 37);
    EXPECT_EQ(out.height, 21);
    EXPECT_TRUE(ticket.isDone());
    // The file's path is the cache key, and the cached object is the very texture the callback
    // received, not a second one.
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(path), out.texture);
    headless().frames(3);
    EXPECT_EQ(out.loaded, 1);
}

TEST_F(AsyncImageLoaderTest, MissingAndBrokenFilesFailWithoutCrashing) {
    // A real PNG cut short.
    std::ifstream whole(picture("whole.png", 64, 64), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // The signature and the first part stay valid, so the decoder gets well into the file before
    // it runs out of data. That is another path than the garbage cases.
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
        // The returned ticket is dropped at once, yet the failure must still arrive: letting go of
        // a ticket does not cancel its load.
        load(c.second, out);
        ASSERT_TRUE(waitFor([&] { return out.loaded + out.failed > 0; }));
        // Extra frames, so that a second failure call or a late success would be counted.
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
    // No callback can report the end here, so the ticket is the one thing to wait on. It becomes
    // done for a failed load as well.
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
    // Both callbacks hold a copy of the owner, so it is freed only when the loader has let go of
    // the two of them.
    AsyncImageLoader::Ticket ticket = AsyncImageLoader::load(
        path, [owner, &calls](Texture2D*) { ++calls; }, [owner, &calls] { ++calls; });
    owner.reset();
    EXPECT_FALSE(watch.expired());
    ticket.cancel();
    // Checked with no frame in between: cancel() itself must free the callbacks, even if a worker
    // is still busy with the picture.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(ticket.isCancelled());
    ASSERT_TRUE(waitFor([] { return AsyncImageLoader::runningWorkerCount() == 0; }));
    // A worker that was already decoding may have posted its result, so frames are run before the
    // count is trusted to stay at zero.
    headless().frames(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(AsyncImageLoaderTest, ManyLoadsAtOnceEachGetTheirOwnPicture) {
    constexpr int kLoads = 16;
    // Created at full size because the callbacks refer to the elements, which must not move while
    // loads are running.
    std::vector<Outcome> outs(kLoads);
    // Each picture has a size of its own, from 10 x 5 up to 25 x 20, so the size alone tells
    // whether a load received its own file.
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
    int loaded = 0;
    AsyncImageLoader::Options options;
    // The callback still gets a usable texture; the option only keeps it from being entered under
    // the path.
    options.cacheTexture = false;
    AsyncImageLoader::load(
        path, [&](Texture2D* t) { loaded += t != nullptr; }, nullptr, options);
    ASSERT_TRUE(waitFor([&] { return loaded > 0; }));
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(path), nullptr);
}

// A codec whose "pictures" are 8 bytes, the width and height as two ints, that takes 30 ms to
// decode one and counts how many it decodes at once.
class SlowCodec : public ImageCodec {
public:
    const char* name() const override { return "slow"; }
    bool decode(const unsigned char* data, size_t size, int maxSide, long maxPixels,
                ImageData& out) override {
        // A plain decode is the fitting one without a target size, so both ways in are slowed down
        // and counted alike.
        return decodeFitting(data, size, maxSide, maxPixels, 0, 0, out);
    }
    // The limits on side and pixel count are ignored, which leaves the loader's own budget as the
    // thing the tests measure.
    bool decodeFitting(const unsigned char* data, size_t size, int, long, int fitWidth, int fitHeight,
                       ImageData& out) override {
        int w = 0, h = 0, perPixel = 0;
        // Returns before anything is counted. A return after the increment below would leave
        // `running` too high for the rest of the test.
        if (!statedSize(data, size, w, h, perPixel)) return false;
        // Keeps the value of this very increment. Reading `running` again later could miss the
        // peak if another decode had ended in between.
        const int now = ++running;
        {
            // The maximum is read, compared and written back; without the lock two threads could
            // overwrite each other and lose the higher value.
            std::lock_guard<std::mutex> lock(mutex);
            most = std::max(most, now);
        }
        ++decodes;
        // Long enough for decodes that are allowed to overlap to do so, which is what makes `most`
        // meaningful.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        fittedSize(w, h, fitWidth, fitHeight, out.width, out.height);
        out.rgba.assign(size_t(out.width) * out.height * 4, 255);
        --running;
        return true;
    }
    // Works from the 8 bytes alone, without decoding. At 4 bytes per pixel a stated 1000 x 1000
    // amounts to 4,000,000 bytes. Other lengths and sizes of zero or less are refused.
    bool statedSize(const unsigned char* data, size_t size, int& w, int& h, int& perPixel) const override {
        if (size != 8) return false;
        // Copied bytewise because the buffer need not be aligned for an int. picture() writes the
        // same layout in the same process, so byte order does not matter.
        std::memcpy(&w, data, 4);
        std::memcpy(&h, data + 4, 4);
        perPixel = 4;
        return w > 0 && h > 0;
    }
    bool encodePng(const ImageData&, const std::string&, bool) override { return false; }

    static std::vector<unsigned char> picture(int w, int h) {
        std::vector<unsigned char> bytes(8);
        std::memcpy(bytes.data(), &w, 4);
        std::memcpy(bytes.data() + 4, &h, 4);
        return bytes;
    }
    // Changed by several decoding threads at once, hence atomic; `most` is a plain int guarded by
    // the mutex. The tests read it after their loads have ended.
    std::atomic<int> running{0};
    std::atomic<int> decodes{0};
    std::mutex mutex;
    int most = 0;
};

// Adds a codec that can be observed to the loader tests. Pictures are passed as bytes in memory
// and not as files, so sizes of many megabytes cost nothing to state.
class DecodePoolTest : public AsyncImageLoaderTest {
protected:
    void SetUp() override {
        AsyncImageLoaderTest::SetUp();
        auto codec = std::make_unique<SlowCodec>();
        // Taken before ownership moves to ImageCodec. The pointer is good only until TearDown
        // installs another codec.
        m_codec = codec.get();
        ImageCodec::install(std::move(codec));
    }
    // A worker may still be inside the slow codec, so all of them must end before it is replaced.
    // The budget is shared by the whole process and is set back so that a small one does not leak
    // into the next test.
    void TearDown() override {
        waitFor([] { return AsyncImageLoader::runningWorkerCount() == 0; });
        ImageCodec::install(nullptr);
        AsyncImageLoader::setDecodeBudget(AsyncImageLoader::kDefaultDecodeBudget);
        AsyncImageLoaderTest::TearDown();
    }
    // `options` is taken by value, so switching off the shared cache does not alter the caller's
    // copy, which one test uses for several loads.
    AsyncImageLoader::Ticket loadData(int w, int h, const std::string& name, Outcome& out,
                                      AsyncImageLoader::Options options = {}) {
        options.cacheTexture = false;
        return AsyncImageLoader::loadData(
            SlowCodec::picture(w, h), name,
            [&out](Texture2D* t) {
                ++out.loaded;
                out.texture = t;
                out.width = t->getPixelsWide();
                out.height = t->getPixelsHigh();
            },
            [&out] { ++out.failed; }, options);
    }
    bool allDone(const std::vector<Outcome>& outs) {
        return waitFor([&] {
            for (const auto& o : outs)
                if (o.loaded + o.failed == 0) return false;
            return true;
        });
    }
    bool done(const Outcome& out) {
        return waitFor([&] { return out.loaded + out.failed > 0; });
    }
    SlowCodec* m_codec = nullptr;
};

TEST_F(DecodePoolTest, ManyLoadsAreDecodedAFewAtATimeAndAllArrive) {
    std::vector<Outcome> outs(12);
    for (size_t i = 0; i < outs.size(); ++i) loadData(10, 10, "p" + std::to_string(i), outs[i]);
    ASSERT_TRUE(allDone(outs));
    for (const auto& o : outs) EXPECT_EQ(o.loaded, 1);
    // Bounded from both sides: at most as many as there are decode threads, and at least two, so
    // that a loader working strictly one by one fails too.
    EXPECT_LE(m_codec->most, AsyncImageLoader::kDecodeThreads);
    EXPECT_GE(m_codec->most, 2) << "more than one at once when they are small";
}

TEST_F(DecodePoolTest, TheDecodeBudgetBoundsWhatIsDecodedAtOnceAndRefusesWhatExceedsItAlone) {
    // 1000 x 1000 at 4 bytes: 4 MB each, two of them over a 6 MB budget, one 2000 x 2000 (16 MB)
    // over it alone.
    AsyncImageLoader::setDecodeBudget(size_t(6) << 20);
    std::vector<Outcome> outs(5);
    for (size_t i = 0; i < 4; ++i) loadData(1000, 1000, "b" + std::to_string(i), outs[i]);
    loadData(2000, 2000, "too large", outs[4]);
    ASSERT_TRUE(allDone(outs));
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(outs[i].loaded, 1) << i;
    EXPECT_EQ(outs[4].failed, 1) << "larger than the whole budget: a failed load";
    EXPECT_EQ(m_codec->most, 1) << "never two of 4 MB at once in 6 MB";
    // What a decode reserves must be given back in full, or later loads would find the budget
    // smaller than it is.
    EXPECT_EQ(AsyncImageLoader::decodingBytes(), 0u);
    EXPECT_TRUE(headless().logContains("AsyncImageLoader: too large is larger than the decode budget"));
}

TEST_F(DecodePoolTest, APictureIsDecodedToTheSizeAskedForAndKeptInTheLimitedCache) {
    LimitedTextureCache cache(size_t(1) << 20);
    AsyncImageLoader::Options options;
    options.fitWidth = 120;
    options.fitHeight = 120;
    // The loader is given a plain pointer, so the cache must outlive the load; waiting for each
    // load to end before the test returns ensures that.
    options.keepIn = &cache;
    Outcome first, again;
    loadData(4096, 2048, "icon", first, options);
    ASSERT_TRUE(done(first));
    ASSERT_EQ(first.loaded, 1);
    EXPECT_EQ(first.width, 120);
    // The proportions are kept: 4096 is scaled to 120, and 2048 x 120 / 4096 gives 60. The kept
    // size is then 120 x 60 x 4 = 28,800 bytes, far below the 33.5 million of the full picture.
    EXPECT_EQ(first.height, 60);
    EXPECT_EQ(cache.bytes(), size_t(120 * 60 * 4));
    // Asked again: from the cache, the same texture, no decode, and still never during the call.
    loadData(4096, 2048, "icon", again, options);
    // A hit in the cache must behave like a decode as seen by the caller: the callback comes with
    // a later frame and not from inside the call.
    EXPECT_EQ(again.loaded, 0);
    ASSERT_TRUE(done(again));
    EXPECT_EQ(again.texture, first.texture);
    EXPECT_EQ(m_codec->decodes, 1);

    // Held by something else, the kept texture cannot make room: a picture that does not fit
    // beside it fails.
    RefPtr<Texture2D> shown(first.texture);
    Outcome large;
    options.fitWidth = 600;
    options.fitHeight = 600;
    loadData(600, 600, "banner", large, options);  // 1.4 MB over a 1 MB ceiling
    ASSERT_TRUE(done(large));
    EXPECT_EQ(large.failed, 1);
    EXPECT_TRUE(headless().logContains("AsyncImageLoader: no room for banner"));
}

TEST(LimitedTextureCache, LetsGoOfTheLeastRecentlyUsedUnheldTexturesAndRefusesWhenTheHeldFillIt) {
    // Size-only textures of 10 x 10 (400 bytes each) under a ceiling of three.
    auto texture = [] {
        // Without a real handle the texture has just a size, 10 x 10 x 4 = 400 bytes, which is all
        // the cache's accounting needs.
        RefPtr<Texture2D> t(Texture2D::createWithHandle(nullptr, 10, 10, false));
        AutoreleasePool::getInstance().clear();  // held by `t` alone, as after a frame
        return t;
    };
    // Exactly three textures of 400 bytes, so the cache is full without being over its limit.
    LimitedTextureCache cache(1200);
    RefPtr<Texture2D> a = texture(), b = texture(), c = texture(), d = texture();
    ASSERT_TRUE(cache.add("a", a.get()));
    ASSERT_TRUE(cache.add("b", b.get()));
    ASSERT_TRUE(cache.add("c", c.get()));
    EXPECT_EQ(cache.bytes(), 1200u);
    // Nothing else holds them; "a" was used last, so "b" is the least recently used.
    Texture2D* held = c.get();
    a = nullptr, b = nullptr, c = nullptr;
    // Looking a texture up also marks it as used. The order from oldest to newest was a, b, c and
    // becomes b, c, a, so "b" has to give way to "d".
    EXPECT_NE(cache.find("a"), nullptr);
    ASSERT_TRUE(cache.add("d", d.get()));
    EXPECT_EQ(cache.find("b"), nullptr);
    EXPECT_EQ(cache.find("c"), held);
    EXPECT_NE(cache.find("a"), nullptr);
    EXPECT_EQ(cache.bytes(), 1200u);

    // All three held elsewhere: a fourth is refused and nothing is let go.
    RefPtr<Texture2D> holdA(cache.find("a")), holdC(cache.find("c"));
    RefPtr<Texture2D> e = texture();
    EXPECT_FALSE(cache.add("e", e.get()));
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.find("e"), nullptr);
    // Larger than the ceiling itself: refused whatever is kept.
    RefPtr<Texture2D> huge(Texture2D::createWithHandle(nullptr, 20, 20, false));
    AutoreleasePool::getInstance().clear();
    EXPECT_FALSE(cache.add("huge", huge.get()));
    // The same key again replaces its texture, counted once.
    RefPtr<Texture2D> a2 = texture();
    // Accepted although the cache is full and the old "a" is still held by holdA: the 400 bytes of
    // the old entry are taken off before the new ones are counted.
    EXPECT_TRUE(cache.add("a", a2.get()));
    EXPECT_EQ(cache.find("a"), a2.get());
    EXPECT_EQ(cache.bytes(), 1200u);
    // Drops the last references held outside the cache to the textures in it, so that all three
    // may go.
    holdA = nullptr, holdC = nullptr, d = nullptr, a2 = nullptr;
    // The total was at the ceiling and not above it, so trim() empties out every unheld texture
    // and does not stop at the limit.
    cache.trim();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
