// The app center's item views against a local server: the app item's cut name and its icon from
// bytes that are no picture, and the banner item's picture scale with the card flip only for an
// answer from the network.

#include <gtest/gtest.h>

#include <string>

#include "Classes/common/TextureAsycLoad.h"
#include "Classes/common/UIViewLoadingAnimate.h"
#include "Classes/scene/UIViewAppItem.h"
#include "Classes/scene/UIViewHomeItemTop.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/app/scene/AppCenterFixture.h"

using namespace engine;
using namespace lianzi::test;

namespace {

VideoInfo* entry(const std::string& title, const std::string& icon, const std::string& pic = "") {
    VideoInfo* info = VideoInfo::create();
    info->setTitle(title);
    info->setDetail("说明");
    info->setIcon(icon);
    info->setPic(pic);
    info->setUrl("http://example.org/app");
    return info;
}

bool spinning(UIViewLoadingAnimate* view) {
    return view->getAnimationSprite()->isVisible() &&
           view->getAnimationSprite()->getNumberOfRunningActions() > 0;
}

}  // namespace

class AppCenterItemsTest : public AppCenterTest {
protected:
    Scene* scene() { return Director::getInstance()->getRunningScene(); }
};

TEST_F(AppCenterItemsTest, TwentyCharacterNameInA400WideTitleAtSize48ShowsItsFirstEight) {
    // Window 1024 wide: base size 60, title size 48; an item 544 wide has a title 400 wide.
    UIViewAppItem* item = UIViewAppItem::createWithFrame(Rect(0, 0, 544, 200));
    scene()->addChild(item);
    ASSERT_EQ(item->getTitleSize(), 48);
    ASSERT_EQ(item->getTitleLabel()->getDimensions().width, 400.0f);
    putPng("/icon.png", 120, 120);
    item->updateItem(entry("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸", server.url("/icon.png")));
    EXPECT_EQ(item->getTitleLabel()->getString(), "一二三四五六七八");
    settle();
}

TEST_F(AppCenterItemsTest, IconBytesThatAreNoPictureStopTheSpinnerAndLeaveTheIconEmpty) {
    server.put("/broken.png", "these bytes are no picture", 200, "image/png");
    UIViewAppItem* item = UIViewAppItem::createWithFrame(Rect(0, 0, 480, 200));
    scene()->addChild(item);
    item->updateItem(entry("应用", server.url("/broken.png")));
    EXPECT_TRUE(spinning(item->getLoadingView())) << "a network answer is waited for";
    EXPECT_FALSE(item->getIcon()->isVisible());
    settle();
    EXPECT_FALSE(spinning(item->getLoadingView()));
    EXPECT_FALSE(item->getIcon()->hasTexture());

    // The same bytes from the cache do the same during the call.
    UIViewAppItem* again = UIViewAppItem::createWithFrame(Rect(0, 0, 480, 200));
    scene()->addChild(again);
    again->updateItem(entry("应用", server.url("/broken.png")));
    EXPECT_TRUE(again->getIconRequest()->getIsReadFromCache());
    EXPECT_FALSE(spinning(again->getLoadingView()));
    EXPECT_FALSE(again->getIcon()->hasTexture());
    EXPECT_EQ(server.hits("/broken.png"), 1);
}

// The picture is decoded as wide as it is shown (984 of its 1280 pixels), so it is drawn unscaled
// where a whole-size texture would be scaled by 984 / 1280: the same place and size on screen.
TEST_F(AppCenterItemsTest, BannerPicture1280WideInA1000WideItemWithMargin8IsShown984Wide) {
    putPng("/banner.png", 1280, 600);
    const std::string address = server.url("/banner.png");
    UIViewHomeItemTop* item = UIViewHomeItemTop::createWithFrame(Rect(0, 0, 1000, 400));
    item->sideMargin = 8;
    scene()->addChild(item);
    item->updateItem(entry("精选", "", address));
    ASSERT_TRUE(pumpUntil([&] { return item->getPicture()->hasTexture(); }, 20));
    Sprite* picture = item->getPicture();
    EXPECT_EQ(picture->getTexture()->getPixelsWide(), 984) << "decoded at the width it is shown";
    EXPECT_EQ(picture->getTexture()->getPixelsHigh(), 461);
    EXPECT_FLOAT_EQ(picture->getContentSize().width * picture->getScaleX(), 984.0f);
    EXPECT_FLOAT_EQ(picture->getContentSize().height * picture->getScaleY(), 461.0f);
    // Standing on the bottom edge: its centre half its scaled height up.
    EXPECT_EQ(picture->getPositionX(), 500.0f);
    EXPECT_EQ(picture->getPositionY(), float(int(600 * 984.0f / 1280.0f * 0.5f)));
    EXPECT_GT(picture->getNumberOfRunningActions(), 0u) << "a picture from the network turns over";
    headless().step(0.5f);
    EXPECT_EQ(picture->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(picture->hasAdditionalTransform()) << "the turn leaves nothing behind";

    // The same picture again comes from the cache: shown at once, without the turn.
    UIViewHomeItemTop* cached = UIViewHomeItemTop::createWithFrame(Rect(0, 0, 1000, 400));
    cached->sideMargin = 8;
    scene()->addChild(cached);
    cached->updateItem(entry("精选", "", address));
    EXPECT_FALSE(spinning(cached->getLoadingView()));
    ASSERT_TRUE(pumpUntil([&] { return cached->getPicture()->hasTexture(); }, 20));
    EXPECT_EQ(cached->getPicture()->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(cached->getPicture()->getContentSize().width * cached->getPicture()->getScaleX(), 984.0f);
    EXPECT_EQ(cached->getPicture()->getTexture(), picture->getTexture()) << "decoded once, kept once";
    EXPECT_EQ(server.hits("/banner.png"), 1);
}
