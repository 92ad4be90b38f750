// Pictures: PNG round trip, bad bytes, files that appear whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "tests/engine/render/TestPictures.h"
#include "tests/support/HeadlessFixture.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Checks the engine's picture code from both ends: pictures are saved, read back and compared
// pixel by pixel, and the decoder gets bytes that are broken, oversized or shared between threads.
// The helper below returns a file's raw bytes, none when it cannot be opened, so that tests can
// cut them short or decode them without a path. Round trips, bad bytes and missing files run on
// the headless fixture; threads, limits and shrinking are plain tests without it.
std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ImageTest : public lianzi::test::HeadlessTest {};

TEST_F(ImageTest, PngRoundTripKeepsEveryByteIncludingAlpha) {
    // The formulas stay below 256 (at most 180, 200, 24 and 170), so no channel wraps. Column 0 is
    // fully transparent yet keeps a colour: pixel (0, 4) is (0, 200, 0, 0). A save that multiplied
    // colour by alpha would lose that 200.
    const std::string path =
        lianzi::test::writePicture(headless().tempDir(), "round.png", 7, 5, [](int x, int y) {
            return Color4B(uint8_t(x * 30), uint8_t(y * 50), uint8_t(x * y),
                           uint8_t(x == 0 ? 0 : 40 * y + 10));
        });
    Image* again = Image::create();
    ASSERT_TRUE(again->initWithImageFile(path));
    ASSERT_EQ(again->getWidth(), 7);
    ASSERT_EQ(again->getHeight(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const Color4B c = again->getPixel(x, y);
            ASSERT_EQ(c.r, x * 30);
            ASSERT_EQ(c.g, y * 50);
            ASSERT_EQ(c.b, x * y);
            ASSERT_EQ(c.a, x == 0 ? 0 : 40 * y + 10);
        }
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(ImageTest, SavingAsRgbDropsTheAlphaChannel) {
    Image* image = Image::create();
    // Pixel 0 is fully transparent but has a colour, pixel 1 is half transparent. Dropping alpha
    // must keep both colours as they are, not blend them towards black.
    const unsigned char px[8] = {10, 20, 30, 0, 40, 50, 60, 128};
    ASSERT_TRUE(image->initWithRawData(px, 2, 1));
    const std::string path = headless().tempDir() + "/rgb.png";
    ASSERT_TRUE(image->saveToFile(path, true));
    Image* again = Image::create();
    ASSERT_TRUE(again->initWithImageFile(path));
    EXPECT_TRUE(lianzi::test::colorNear(again->getPixel(0, 0), Color4B(10, 20, 30, 255), 0));
    EXPECT_TRUE(lianzi::test::colorNear(again->getPixel(1, 0), Color4B(40, 50, 60, 255), 0));
}

TEST_F(ImageTest, BadBytesDecodeToAnEmptyImageWithoutCrashing) {
    const std::string png = lianzi::test::writePicture(headless().tempDir(), "good.png", 16, 16,
                                                       [](int, int) { return Color4B(1, 2, 3, 255); });
    std::vector<unsigned char> good = readAll(png);
    // Guards the cuts below: both begin() + 8, the end of the PNG signature, and the half-way
    // point must lie inside the file.
    ASSERT_GT(good.size(), 40u);
    std::vector<unsigned char> noise(300);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 73 + 11);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"nothing", {}},
        {"noise", noise},
        {"png header only", std::vector<unsigned char>(good.begin(), good.begin() + 8)},
        {"truncated png", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = Image::create();
        // Both ways in are tried. With no bytes at all, data() may be a null pointer, and that has
        // to be refused as well.
        EXPECT_FALSE(image->initWithImageData(c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(image->empty());
        ImageData data;
        EXPECT_FALSE(Image::decode(c.bytes.data(), c.bytes.size(), data));
    }
}

TEST_F(ImageTest, MissingFileAndUnwritablePathFailSoftly) {
    Image* image = Image::create();
    EXPECT_FALSE(image->initWithImageFile(headless().tempDir() + "/absent.png"));
    EXPECT_TRUE(headless().logContains("absent.png"));
    EXPECT_FALSE(image->saveToFile(headless().tempDir() + "/x.png"));  // nothing to save
    const unsigned char px[4] = {1, 2, 3, 4};
    // Gives the image one pixel, so that the next save fails on the missing folders and not for
    // want of pixels.
    image->initWithRawData(px, 1, 1);
    EXPECT_FALSE(image->saveToFile(headless().tempDir() + "/no/such/dir/x.png"));
}

TEST(ImageData, DecodeRunsOnWorkerThreads) {
    // Several workers decode the same bytes at once (the asynchronous picture loader does this).
    std::vector<unsigned char> px(32 * 32 * 4, 200);
    Image* image = Image::create();
    image->initWithRawData(px.data(), 32, 32);
    TempDir folder;
    const std::string path = folder / "decode-threads.png";
    ASSERT_TRUE(image->saveToFile(path));
    const std::vector<unsigned char> bytes = readAll(path);
    std::vector<std::thread> workers;
    // One slot for each worker, so no two threads write to the same int and no lock is needed. A
    // vector<bool> would not do, as its neighbours share bytes.
    std::vector<int> ok(4, 0);
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&, i] {
            for (int n = 0; n < 20; ++n) {
                ImageData data;
                // The && chain gives 0 or 1, so a slot counts good decodes up to 20. It stops at a
                // failed decode before touching rgba. Byte 5 is the green of the second pixel.
                ok[i] += Image::decode(bytes.data(), bytes.size(), data) && data.width == 32 &&
                         data.rgba[5] == 200;
            }
        });
    for (auto& w : workers) w.join();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ok[i], 20);
}

}  // namespace

// Two limits are at work. 4100 x 4100 is 16,810,000 pixels, just over the 16,777,216 of 4096 x
// 4096, and has 2 MB behind it, so the total refuses it. 2000 x 2000 is under the total, but
// claims some 5,500 pixels for each of its 726 bytes. The artwork at the end has about 15 per
// byte.
TEST(ImageLimits, PicturesClaimingMorePixelsThanTheBudgetOrTheirBytesHoldAreRefused) {
    using lianzi::test::jpegClaiming;
    using lianzi::test::pngClaiming;
    const struct {
        const char* what;
        std::string bytes;
        bool decodes;
    } cases[] = {
        {"the JPEG as it is, 12 x 10", jpegClaiming(12, 10), true},
        // 196-byte bombs of this kind decoded, grey, to 1 GiB.
        {"726 bytes claiming 16384 x 16384", jpegClaiming(16384, 16384), false},
        {"726 bytes claiming 2000 x 2000 (within the budget)", jpegClaiming(2000, 2000), false},
        {"a PNG of 2 MB claiming 4100 x 4100 (over the budget)", pngClaiming(4100, 4100, 2u << 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        ImageData out;
        EXPECT_EQ(Image::decode(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), out),
                  c.decodes);
        EXPECT_EQ(out.empty(), !c.decodes);
    }
    // The densest artwork of the app (2048 x 1536 in 214 KB) is well inside both limits.
    const std::vector<unsigned char> artwork =
        readAll(std::string(LIANZI_RESOURCES_DIR) + "/ui/ipad/GK_line.png");
    ImageData out;
    ASSERT_TRUE(Image::decode(artwork.data(), artwork.size(), out));
    EXPECT_EQ(out.width, 2048);
}

// Raw pixels handed over whole (the writing sheet's, a render target's) keep to the same size cap:
// exactly the cap is taken, one row more is refused without a copy.
TEST(ImageLimits, RawPixelsAreTakenUpToThePixelCapAndNoFurther) {
    const int side = 4096;
    static_assert(4096L * 4096L == Image::kMaxPixels, "the cap is a square of this side");
    // One row more than the cap allows, which is also enough bytes for 4097 x 4096. The sizes just
    // over the cap thus have real pixels behind them and are refused for size alone.
    const std::vector<unsigned char> pixels(size_t(side) * (side + 1) * 4, 0x7f);
    const struct {
        int width, height;
        bool taken;
    } cases[] = {
        {side, side, true},         {side, side + 1, false},         {side + 1, side, false},
        {Image::kMaxSide, 1, true}, {Image::kMaxSide + 1, 1, false}, {0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        engine::RefPtr<Image> image(Image::create());
        EXPECT_EQ(image->initWithRawData(pixels.data(), c.width, c.height), c.taken);
        EXPECT_EQ(image->empty(), !c.taken);
    }
}

TEST(ShrinkToFit, FitsTheBoxKeepingProportionsAndLeavesSmallerPicturesAlone) {
    // A 0 for fitW or fitH leaves that side unlimited. The tighter side sets the scale: 1280 x 600
    // into width 984 gives 600 * 984 / 1280 = 461.25, so 461. For 5000 x 2 into 100 x 100 the
    // height would be 0.04 and is raised to 1.
    const struct {
        int w, h, fitW, fitH, outW, outH;
    } cases[] = {
        {4096, 4096, 120, 213, 120, 120},                               // an icon in its column
        {1280, 600, 984, 0, 984, 461},                                  // a banner as wide as its item
        {600, 1280, 984, 0, 600, 1280},                                 // narrower than the box: as it is
        {120, 120, 120, 120, 120, 120},   {5000, 2, 100, 100, 100, 1},  // never below one pixel
        {2, 5000, 0, 50, 1, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        int w = 0, h = 0;
        fittedSize(c.w, c.h, c.fitW, c.fitH, w, h);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
    }
}

TEST(ShrinkToFit, EachPixelIsItsBlocksAverageWithTransparentPixelsAddingNoColour) {
    // 4 x 2: the left block opaque red beside transparent black, the right one two greys.
    const uint8_t px[] = {
        255, 0, 0, 255, 0, 0, 0, 0, 100, 100, 100, 255, 200, 200, 200, 255,  //
        255, 0, 0, 255, 0, 0, 0, 0, 100, 100, 100, 255, 200, 200, 200, 255,
    };
    ImageData out;
    // Each output pixel covers a 2 x 2 block; 16 is an input row in bytes, 4 pixels of 4. On the
    // left alpha is 2 * 255 / 4 = 127.5, rounded to 128; on the right the greys average (100 +
    // 200) / 2 = 150.
    shrinkToFit(px, 4, 2, 16, 2, 1, out);
    ASSERT_EQ(out.width, 2);
    ASSERT_EQ(out.height, 1);
    // Red at half coverage, not a darker red: the transparent pixel's black is weighted by 0.
    EXPECT_EQ(std::vector<uint8_t>(out.rgba.begin(), out.rgba.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 128}));
    EXPECT_EQ(std::vector<uint8_t>(out.rgba.begin() + 4, out.rgba.end()),
              (std::vector<uint8_t>{150, 150, 150, 255}));
}

TEST(ShrinkToFit, ALargePictureIsDecodedToTheBoxNotWhole) {
    ImageData big;
    big.width = 2048;
    big.height = 1024;
    big.rgba.assign(size_t(big.width) * big.height * 4, 0);
    // One flat colour, so that averaging any block gives the same colour back and the result can
    // be compared exactly.
    for (size_t i = 0; i < big.rgba.size(); i += 4)
        big.rgba[i] = 90, big.rgba[i + 1] = 160, big.rgba[i + 3] = 255;
    TempDir dir;
    const std::string path = dir.path() + "/big.png";
    ASSERT_TRUE(Image::savePng(big, path));
    const std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(path);
    ImageData out;
    ASSERT_TRUE(Image::decodeFitting(bytes.data(), bytes.size(), 100, 100, out));
    EXPECT_EQ(out.width, 100);
    EXPECT_EQ(out.height, 50);
    EXPECT_EQ(out.rgba.size(), size_t(100 * 50 * 4));
    EXPECT_EQ(out.rgba[0], 90);
    EXPECT_EQ(out.rgba[1], 160);
    EXPECT_EQ(out.rgba[3], 255);
}
