/*
 * Checks the size classes and the standard font size derived from the Director's window size. That
 * size is shared by the whole process, so both tests save it, set one case after another and
 * restore it at the end.
 */
#include <gtest/gtest.h>

#include "Classes/common/SizeClass.h"
#include "engine/scene/Director.h"

using engine::Director;
using engine::Size;

namespace {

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
    // The sides are cut to whole numbers before comparing: 767.9 becomes 767 and misses, 768.4
    // becomes 768 and fits. 2048 x 1535 shows that isIpad can hold where both narrower classes
    // fail.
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
    const std::pair<float, int> cases[] = {{2048, 120}, {1024, 60}, {800, 46}, {1280, 74}, {1536, 90}};
    const Size saved = Director::getInstance()->getWinSize();
    // The sizes fit width x 60 / 1024 cut down to an even number: 800 gives 46.9 and so 46, 1280
    // gives 75 and so 74.
    for (const auto& [width, size] : cases) {
        SCOPED_TRACE(width);
        Director::getInstance()->setWinSize(Size(width, 768));
        EXPECT_EQ(getStandardFontSize(), size);
    }
    Director::getInstance()->setWinSize(saved);
}

}  // namespace
