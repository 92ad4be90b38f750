// The grid of a long course keeps only the thumbnails of the pages near the one in sight.
#include <gtest/gtest.h>

#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/UIViewGuankaItem.h"
#include "Classes/scene/UIViewGuankaPage.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ScrollView.h"
#include "tests/app/scene/NavFixture.h"

using namespace engine;
using lianzi::test::NavTest;

namespace {

// 150 characters at 1024 x 768: six pages of 1024 x 768 side by side.
class GuankaThumbnailsTest : public NavTest {
protected:
    int courseSize() const override { return 150; }
    GuankaViewController* openGrid() {
        show(GuankaViewController::scene());
        return running<GuankaViewController>();
    }
    // Which pages hold their pictures, and whether the cache agrees with the items.
    std::vector<bool> shownPages(GuankaViewController* grid) {
        std::vector<bool> shown;
        for (Ref* p : *grid->getPages()) {
            auto* page = static_cast<UIViewGuankaPage*>(p);
            auto* first = page->getItems()->at<UIViewGuankaItem>(0);
            const bool has = first->getPicture()->hasTexture();
            const int level = first->getIndex();
            EXPECT_EQ(has, page->areThumbnailsShown()) << "page " << page->getIndex();
            EXPECT_EQ(has, TextureCache::getInstance()->getTextureForKey(word(level)->thumb) != nullptr)
                << "page " << page->getIndex();

            shown.push_back(has);
        }
        return shown;
    }
};

TEST_F(GuankaThumbnailsTest, OnlyThePagesNextToTheOneInSightHoldTheirPictures) {
    GuankaViewController* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->getPages()->count(), 6u);
    EXPECT_EQ(shownPages(grid), (std::vector<bool>{true, true, false, false, false, false}));

    // Page 3 in sight: its neighbours load, the first page lets its pictures go.
    grid->getScrollView()->setContentOffset(Vec2(-3 * 1024, 0));
    headless().step();
    EXPECT_EQ(shownPages(grid), (std::vector<bool>{false, false, true, true, true, false}));

    // Back at the start, every item shows its own thumbnail again and still opens its lesson.
    grid->getScrollView()->setContentOffset(Vec2(0, 0));
    headless().step();
    EXPECT_EQ(shownPages(grid), (std::vector<bool>{true, true, false, false, false, false}));
    auto* item = grid->getPages()->at<UIViewGuankaPage>(1)->getItems()->at<UIViewGuankaItem>(4);
    EXPECT_EQ(item->getPicture()->getTexture(), TextureCache::getInstance()->addImage(word(29)->thumb));
    EXPECT_EQ(item->getPicture()->getContentSize().width,
              item->getPicture()->getTexture()->getContentSize().width);
    EXPECT_TRUE(item->isClickable());
}

}  // namespace
