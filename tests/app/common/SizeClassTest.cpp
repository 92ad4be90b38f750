/*
 * Checks what is worked out from the window's size: the device classes, the standard font size,
 * the layout unit, the artwork scale and the smallest touch target. Each test sets a table of
 * sizes on the director, from which the functions take the window, and compares the results. The
 * director is shared between tests, so each one saves its size first and restores it last.
 */
#include <gtest/gtest.h>

#include "Classes/common/SizeClass.h"
#include "engine/scene/Director.h"

using engine::Director;
using engine::Size;

namespace {

// A window size and the classes expected for it. The cases place the borders: 1023 x 768 and 1024
// x 767.9 just miss the first class, and 2048 x 1535 belongs to it but misses the second.
struct SizeClassCase {
    float width, height;
    bool ipad, ipadNew, ipad1024;
};

TEST(SizeClass, FromTheWindowSidesInEitherOrientation) {
    const SizeClassCase cases[] = {
        {2048, 1536, true, true, false},
        {1536, 2048, true, true, false},
        {1280, 720, false, false, false},
        {768, 1024, true, false, true},
        {1024, 768, true, false, true},
        {1023, 768, false, false, false},
        {1024, 767.9f, false, false, false},
        {2048, 1535, true, false, false},
        {800, 600, false, false, false},
        {1024.6f, 768.4f, true, false, true},  // sides are truncated first
    };
    const Size saved = Director::getInstance()->getWinSize();
    for (const SizeClassCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Director::getInstance()->setWinSize(Size(c.width, c.height));
        EXPECT_EQ(isIpad(), c.ipad);
        EXPECT_EQ(isIpadNew(), c.ipadNew);
        EXPECT_EQ(isIpad1024_768(), c.ipad1024);
    }
    Director::getInstance()->setWinSize(saved);
}

TEST(SizeClass, StandardFontSizeIsEven) {
    // The sizes fit width x 120 / 2048, cut down to an even number: 1280 gives 75 and so 74, 800
    // gives 46.875 and so 46.
    const std::pair<float, int> cases[] = {{2048, 120}, {1024, 60}, {800, 46}, {1280, 74}, {1536, 90}};
    const Size saved = Director::getInstance()->getWinSize();
    for (const auto& [width, size] : cases) {
        SCOPED_TRACE(width);
        Director::getInstance()->setWinSize(Size(width, 768));
        EXPECT_EQ(getStandardFontSize(), size);
    }
    Director::getInstance()->setWinSize(saved);
}

// The layout unit follows the longer side, the artwork the sheet's room, and a finger's target the
// device the window stands for: a phone below 600 points on the shorter side, else a 10-inch tablet.
TEST(SizeClass, UnitsAndTargetsFollowTheWindowAndItsDevice) {
    struct Case {
        float width, height;
        // The unit is the longer side over 2048, so 844 gives 0.4121 in both orientations. In
        // landscape the artwork is the shorter side over 1536: 390 gives 0.2539. The target is
        // nine millimetres: 5.039 x 9 = 45.35.
        float unit, artwork, pixelsPerMm, target;
    };
    const Case cases[] = {
        {2048, 1536, 1.0f, 1.0f, 10.079f, 90.71f},       {1024, 768, 0.5f, 0.5f, 5.039f, 45.35f},
        {768, 1024, 0.5f, 0.5632f, 5.039f, 45.35f},    // portrait: the sheet 88 % of the width
        {390, 844, 0.4121f, 0.2925f, 6.001f, 54.01f},  // a 6.1-inch phone upright
        {844, 390, 0.4121f, 0.2539f, 6.001f, 54.01f},  // and on its side
        {2340, 1080, 1.1426f, 0.7031f, 10.146f, 91.32f},
    };
    const Size saved = Director::getInstance()->getWinSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Director::getInstance()->setWinSize(Size(c.width, c.height));
        EXPECT_EQ(isPortrait(), c.height > c.width);
        EXPECT_NEAR(getLayoutUnit(), c.unit, 1e-4);
        EXPECT_NEAR(getArtworkScale(), c.artwork, 1e-4);
        // The table rounds the scale to four places, an error of up to 0.00005 that grows to about
        // 0.08 when multiplied by 1536; hence the wider tolerance.
        EXPECT_NEAR(getArtworkHeight(), 1536 * c.artwork, 0.2);
        EXPECT_NEAR(pixelsPerMillimetre(c.width, c.height), c.pixelsPerMm, 1e-3);
        EXPECT_NEAR(minimumTargetSize(), c.target, 0.01);
    }
    Director::getInstance()->setWinSize(saved);
}

}  // namespace
