/*
 * Builds rows of page dots in a frame and checks where the dots sit and which one looks selected.
 * The page count has to be set before updateItem, which makes the dots; setSelItem then changes
 * their look. Selection is judged by the drawn pixel at a dot's centre, compared with a sample
 * taken before anything was selected.
 */
#include <gtest/gtest.h>

#include "Classes/common/UIViewPageDot.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using lianzi::test::HeadlessTest;

namespace {

using UIViewPageDotTest = HeadlessTest;

TEST_F(UIViewPageDotTest, DotsAreCentredInTheFrame) {
    UIViewPageDot* dots = UIViewPageDot::createWithFrame(Rect(10.7f, 20.2f, 300, 50));
    // The frame is cut to whole units, not rounded: 10.7 becomes 10.
    EXPECT_EQ(dots->getPosition(), Vec2(10, 20));
    dots->setPageNum(5);
    dots->updateItem();
    dots->updateItem();  // built once
    ASSERT_EQ(dots->getDots()->count(), 5u);
    // Dots 28 wide: int((300 - (4 * 5 + 28 * 5 + 4)) / 2) = 68, then 4 + i * 32.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* dot = dots->getDots()->at<Sprite>(i);
        // The height is centred as well: (50 - 28) / 2 = 11. The anchor at the lower left makes
        // these positions corners, not centres.
        EXPECT_EQ(dot->getPosition(), Vec2(68 + 4 + 32 * i, 11));
        EXPECT_EQ(dot->getAnchorPoint(), Vec2(0, 0));
    }
}

TEST_F(UIViewPageDotTest, OnlyTheChosenDotShowsSelected) {
    Scene* scene = Scene::create();
    UIViewPageDot* dots = UIViewPageDot::createWithFrame(Rect(0, 0, 300, 50));
    dots->setPageNum(5);
    dots->updateItem();
    scene->addChild(dots);
    headless().run(scene);
    // The first dot starts at 68 + 4 = 72 and is 28 wide, so its centre is at 86; 25 is half the
    // frame height. This sample must be taken before setSelItem is called.
    const Color4B unselected = headless().pixelAt(72 + 14, 25);

    dots->setSelItem(2);
    headless().step();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* dot = dots->getDots()->at<Sprite>(i);
        // Changing the look must leave the whole 28 x 28 picture in use.
        EXPECT_EQ(dot->getTextureRect(), Rect(0, 0, 28, 28));
        const Color4B centre = headless().pixelAt(72 + 32 * i + 14, 25);
        if (i == 2)
            EXPECT_FALSE(lianzi::test::colorNear(centre, unselected, 8)) << "dot 2 looks unselected";
        else
            EXPECT_TRUE(lianzi::test::colorNear(centre, unselected, 8));
    }

    dots->setSelItem(4);
    headless().step();
    // Dot 2, at 72 + 2 x 32, has to go back to the unselected look when dot 4 is chosen.
    EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(72 + 64 + 14, 25), unselected, 8));
    dots->setSelItem(99);  // no such dot: all unselected
    headless().step();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(lianzi::test::colorNear(headless().pixelAt(72 + 32 * i + 14, 25), unselected, 8)) << i;
}

TEST_F(UIViewPageDotTest, NoPagesNoDots) {
    UIViewPageDot* dots = UIViewPageDot::createWithFrame(Rect(0, 0, 300, 50));
    // No page count was set, so there are no dots, and choosing dot 0 has to be harmless.
    dots->updateItem();
    dots->setSelItem(0);
    EXPECT_EQ(dots->getDots()->count(), 0u);
}

}  // namespace
