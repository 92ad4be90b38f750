#include <gtest/gtest.h>

#include "Classes/common/TextUtil.h"
#include "engine/render/Label.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

class FontHeightTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        detail::clearFontHeightCache();
    }
    void TearDown() override {
        detail::clearFontHeightCache();
        HeadlessTest::TearDown();
    }
};

TEST_F(FontHeightTest, MeasuredWithTheRealFontOncePerSize) {
    const int h = getHeightOfFont("fonts/hkww.ttf", 40);
    EXPECT_EQ(h,
              static_cast<int>(Label::createWithTTF("font", "fonts/hkww.ttf", 40)->getContentSize().height));
    EXPECT_GT(h, 30);
    // A font that does not even exist gets the height of the first font measured at that size ...
    EXPECT_EQ(getHeightOfFont("fonts/no-such-font.ttf", 40), h);
    // ... and measures as nothing at a size not seen before.
    EXPECT_EQ(getHeightOfFont("fonts/no-such-font.ttf", 42), 0);
    EXPECT_EQ(getHeightOfFont("fonts/hkww.ttf", 42), 0);
}

}  // namespace
