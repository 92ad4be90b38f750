// Background picture loading for the app center's banners: the texture reaches the target's member
// function on the main thread; missing, empty and broken files never call back.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "Classes/common/TextureAsycLoad.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/render/Texture2D.h"
#include "tests/support/OnlineFixture.h"

using namespace engine;
using namespace lianzi::test;

namespace {

// Receives the callback and notes what it was given. It must be built on the main thread, because
// mainThread is taken when the object is made and the callback compares its own thread with it.
struct Target {
    int calls = 0;
    TextureAsycLoad* loader = nullptr;
    Size size;
    bool onMainThread = false;
    std::thread::id mainThread = std::this_thread::get_id();
    void textureAsycLoadCallback(TextureAsycLoad* sender, Texture2D* texture) {
        ++calls;
        loader = sender;
        // The size is read here, while the texture is surely at hand; the pointer itself is not
        // kept. A null texture would leave an empty size.
        size = texture ? texture->getContentSize() : Size();
        onMainThread = std::this_thread::get_id() == mainThread;
    }
};

}  // namespace

class TextureAsycLoadTest : public OnlineTest {
protected:
    void TearDown() override {
        // Workers are let finish before the base fixture is taken down, so none is still decoding
        // while the engine goes away.
        pumpUntil([] { return AsyncImageLoader::runningWorkerCount() == 0; });
        OnlineTest::TearDown();
    }
    // Waits for every decoding worker, then a few frames for the hand-over.
    void settle() {
        // A failed ASSERT leaves just this helper, not the test that called it; the test then goes
        // on to its own checks.
        ASSERT_TRUE(pumpUntil([] { return AsyncImageLoader::runningWorkerCount() == 0; }));
        headless().frames(3);
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = cacheDir() + "/" + name;
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are in the file before the path is returned. Binary mode keeps picture bytes unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(TextureAsycLoadTest, PictureReachesTheTargetOnTheMainThreadAfterTheCall) {
    Target target;
    RefPtr<TextureAsycLoad> loader = TextureAsycLoad::create();
    loader->load("ui/common/page_dot_sel.png", &Target::textureAsycLoadCallback, &target);
    // Checked before any frame is pumped: the callback must wait for a later frame, even for a
    // small picture.
    EXPECT_EQ(target.calls, 0) << "never during load()";
    EXPECT_TRUE(loader->isLoading());
    settle();
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.loader, loader.get());
    EXPECT_EQ(target.size, Size(28, 28));
    EXPECT_TRUE(target.onMainThread);
    EXPECT_FALSE(loader->isLoading());

    // The same loader takes the next load after the callback (a cache file, by its full path).
    std::ifstream picture(std::string(LIANZI_RESOURCES_DIR) + "/ui/common/player_reopen.png",
                          std::ios::binary);
    // The extra parentheses round the first iterator keep this a variable; without them it would
    // be read as the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
    // The name has no extension, so the kind of picture has to be found from its bytes.
    loader->load(writeFile("0123456789ABCDEF0123456789ABCDEF", bytes), &Target::textureAsycLoadCallback,
                 &target);
    settle();
    EXPECT_EQ(target.calls, 2);
    EXPECT_EQ(target.size, Size(140, 140));
}

TEST_F(TextureAsycLoadTest, LoaderLetGoByItsOwnerStillCallsBack) {
    Target target;
    // No RefPtr is held here, so something on the loading side has to keep the loader alive until
    // the callback has been made.
    TextureAsycLoad::create()->load("ui/common/page_dot_sel.png", &Target::textureAsycLoadCallback, &target);
    settle();  // the release pool drains every frame meanwhile
    EXPECT_EQ(target.calls, 1);
}

TEST_F(TextureAsycLoadTest, MissingEmptyOrBrokenFileLogsAndNeverCallsBack) {
    // Each entry fails at a different point: nothing to open, no bytes, a right PNG signature with
    // junk after it, plain text, and a path that is no file.
    const std::string files[] = {
        cacheDir() + "/no-such-file",
        writeFile("empty", ""),
        writeFile("broken", "\x89PNG\r\n\x1a\n but then nothing that decodes"),
        writeFile("text", "{\"url\": \"not a picture\"}"),
        cacheDir(),  // a folder
    };
    // One target serves all the paths, so a callback from an earlier file would show up in the
    // later checks too.
    Target target;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        RefPtr<TextureAsycLoad> loader = TextureAsycLoad::create();
        loader->load(path, &Target::textureAsycLoadCallback, &target);
        settle();
        EXPECT_EQ(target.calls, 0);
        EXPECT_EQ(logCount("can not load " + path), 1);
        // A failed load also has to end the loading state, although no callback marks its end.
        EXPECT_FALSE(loader->isLoading());
    }
}

TEST_F(TextureAsycLoadTest, CancelledLoadOrMissingTargetCallsNothing) {
    Target target;
    RefPtr<TextureAsycLoad> loader = TextureAsycLoad::create();
    loader->load("ui/common/page_dot_sel.png", &Target::textureAsycLoadCallback, &target);
    // Cancelled before any frame runs, so the picture may still be decoding; settle then gives a
    // late result the time to arrive, which must not reach the target.
    loader->cancel();
    settle();
    EXPECT_EQ(target.calls, 0);

    // The cancelled loader is used again. The cast gives the null pointer the type Target*, to go
    // with the member function beside it.
    loader->load("ui/common/page_dot_sel.png", &Target::textureAsycLoadCallback,
                 static_cast<Target*>(nullptr));
    settle();
    EXPECT_EQ(target.calls, 0);
    EXPECT_FALSE(loader->isLoading());
}
