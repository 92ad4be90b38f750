#include <gtest/gtest.h>

#include <fstream>

#include "Classes/common/ObjPoint.h"
#include "Classes/common/SizeClass.h"
#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/UIViewGuankaItem.h"
#include "Classes/scene/UIViewGuankaPage.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "tests/app/scene/NavFixture.h"
#include "tests/support/TempDir.h"

using namespace engine;
using lianzi::test::NavTest;

namespace {

// The grid at 1024 x 768: one half-size page (1024 x 768) per window; a thumbnail takes the taps on
// its station's whole pad, 84 x 84.
class GuankaTest : public NavTest {
protected:
    GuankaViewController* openGrid() {
        show(GuankaViewController::scene());
        return running<GuankaViewController>();
    }
    // The level whose hub scene runs now, -1 when the grid still runs.
    int opened() const { return running<GameViewController>() ? gameState().game_level : -1; }
    static UIViewGuankaItem* item(GuankaViewController* grid, int index) {
        auto* page = grid->getPages()->at<UIViewGuankaPage>(size_t(index / 25));
        return page ? page->getItems()->at<UIViewGuankaItem>(size_t(index % 25)) : nullptr;
    }
    // Puts a station file in front of the resources on the search path.
    void useStationFile(const std::string& text) {
        const std::string file = stations / "ui/iphone/line_point.json";
        std::filesystem::create_directories(stations / "ui/iphone");
        std::ofstream(file) << text;
        FileUtils::getInstance()->addSearchPath(stations.path(), true);
    }
    static std::string stationsJson(int count) {
        std::string text = "{\"points\": [";
        for (int i = 0; i < count; ++i)
            text += (i ? "," : "") + std::string("{\"x\": \"") + std::to_string(100 + 40 * i) +
                    "\", \"y\": \"" + std::to_string(200 + 10 * i) + "\"}";
        return text + "]}";
    }
    TempDir stations;
};

TEST_F(GuankaTest, SixtyCharactersGiveThreePagesOf25_25_10) {
    GuankaViewController* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    Array* pages = grid->getPages();
    ASSERT_EQ(pages->count(), 3u);
    const int expected[] = {25, 25, 10};
    for (size_t p = 0; p < 3; ++p) {
        auto* page = pages->at<UIViewGuankaPage>(p);
        SCOPED_TRACE(p);
        EXPECT_EQ(page->getItems()->count(), size_t(expected[p]));
        EXPECT_EQ(page->getPosition(), Vec2(1024.0f * p, 0));
        EXPECT_EQ(page->getContentSize(), Size(1024, 768));
    }
    EXPECT_EQ(grid->getScrollView()->getContainer()->getContentSize(), Size(3 * 1024, 768));

    // Level 26 (index 25) stands on the first station of the second page, centred on it.
    UIViewGuankaItem* level26 = item(grid, 25);
    ASSERT_NE(level26, nullptr);
    EXPECT_EQ(level26->getIndex(), 25);
    EXPECT_EQ(level26->getParent(), pages->at<UIViewGuankaPage>(1));
    const Vec2 station = pages->at<UIViewGuankaPage>(1)->getPointsArray()->at<ObjPoint>(0)->getPoint();
    EXPECT_EQ(level26->getContentSize(), Size(84, 84));
    EXPECT_EQ(level26->getPosition(), Vec2(int(station.x) - 42, 768 - int(station.y) - 42));
    // Its picture is the 26th character's thumbnail.
    ASSERT_TRUE(level26->getPicture()->hasTexture());
    EXPECT_EQ(level26->getPicture()->getTexture(), TextureCache::getInstance()->addImage(word(25)->thumb));
    EXPECT_TRUE(level26->isClickable());
    EXPECT_FLOAT_EQ(level26->getPicture()->getScale(), 0.5f * 0.6f);
}

TEST_F(GuankaTest, TapOpensTheCharacterWithTheTapSound) {
    GuankaViewController* grid = openGrid();
    // Drops the sounds recorded up to here, so that the first effect found below belongs to the
    // tap.
    headless().audio()->clearCalls();
    headless().tap(centreOf(item(grid, 3)));
    headless().step();
    EXPECT_EQ(opened(), 3);
    // An assertion rather than an expectation, because front() on an empty list is undefined.
    ASSERT_FALSE(headless().audio()->effectsPlayed().empty());
    EXPECT_EQ(headless().audio()->effectsPlayed().front(), "sound/btn.mp3");
}

TEST_F(GuankaTest, TapAfterADragOpensNothingAndTheNextCleanTapOpens) {
    GuankaViewController* grid = openGrid();
    UIViewGuankaItem* target = item(grid, 7);
    const Vec2 at = centreOf(target);
    // Drag the surface a page's worth to the left and back, ending where it began.
    std::vector<Vec2> path{at};
    // The finger goes 300 to the left in steps of 30 and returns to its first point. Start and end
    // are the same, so comparing those two alone would take this for a tap; the way between them
    // has to count.
    for (int i = 1; i <= 10; ++i) path.push_back(at - Vec2(30.0f * i, 0));
    for (int i = 9; i >= 0; --i) path.push_back(at - Vec2(30.0f * i, 0));
    headless().drag(path);
    // Gives the surface half a second to come to rest before its offset is compared exactly.
    headless().step(0.5f);
    EXPECT_EQ(opened(), -1);
    ASSERT_EQ(grid->getScrollView()->getContentOffset(), Vec2(0, 0));

    headless().tap(centreOf(target));
    headless().step();
    EXPECT_EQ(opened(), 7);
}

TEST_F(GuankaTest, DragAcrossPagesMovesTheSurfaceWithoutOpening) {
    GuankaViewController* grid = openGrid();
    const Vec2 from = centreOf(item(grid, 2));
    std::vector<Vec2> path;
    // 21 points, 20 apart, move the finger 400 to the left. The check below asks for more than 300
    // instead of an exact offset, which leaves room for what the scroll view does at the start of
    // the drag and after the release.
    for (int i = 0; i <= 20; ++i) path.push_back(from - Vec2(20.0f * i, 0));
    headless().drag(path);
    headless().step(1.0f);
    EXPECT_EQ(opened(), -1);
    EXPECT_LT(grid->getScrollView()->getContentOffset().x, -300);
}

TEST_F(GuankaTest, TwentyStationsLimitEveryPageToTwenty) {
    useStationFile(stationsJson(20));
    GuankaViewController* grid = openGrid();
    ASSERT_EQ(grid->getPages()->count(), 3u);
    const size_t expected[] = {20, 20, 10};
    for (size_t p = 0; p < 3; ++p)
        EXPECT_EQ(grid->getPages()->at<UIViewGuankaPage>(p)->getItems()->count(), expected[p]) << p;
    // Page 1 still starts at level 25: levels 45..49 have no station.
    EXPECT_EQ(item(grid, 25)->getIndex(), 25);
    EXPECT_EQ(item(grid, 25)->getPosition(), Vec2(100 - 42, 768 - 200 - 42));
}

TEST_F(GuankaTest, BrokenStationFileStillOpensWithAWorkingBackButton) {
    // The text breaks off inside a string. The page count comes from the number of levels and not
    // from the stations, so three pages remain, each without items.
    useStationFile("{\"points\": [ {\"x\": \"1");
    GuankaViewController* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->getPages()->count(), 3u);
    for (Ref* page : *grid->getPages())
        EXPECT_EQ(static_cast<UIViewGuankaPage*>(page)->getItems()->count(), 0u);
    EXPECT_EQ(grid->getScrollView()->getContentOffset(), Vec2(0, 0));

    headless().tap(centreOf(grid->getBackButton()));
    headless().step();
    EXPECT_NE(running<MenuViewController>(), nullptr);
}

TEST_F(GuankaTest, StationFilesThatAreNotTheExpectedJsonGiveNoStations) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file at all
        std::vector<Vec2> stations;
    };
    // Unusable files must give an empty array, not null, as the loop reads its count. Within a
    // valid list a coordinate is the whole number at the start of its text: "5px" gives 5, " 6"
    // gives 6, and the number 8.9 gives 8. An object or list as a coordinate gives 0, and an entry
    // that is no object, such as the 3, adds no station.
    const Case cases[] = {
        {"missing", nullptr, {}},
        {"empty", "", {}},
        {"not json", "points: 1, 2", {}},
        {"array root", "[{\"x\": \"1\", \"y\": \"2\"}]", {}},
        {"points not a list", "{\"points\": {\"x\": \"1\"}}", {}},
        {"strings",
         "{\"points\": [{\"x\": \"12\", \"y\": \"34\"}, {\"x\": \"5px\", \"y\": \" 6\"}]}",
         {Vec2(12, 34), Vec2(5, 6)}},
        {"numbers and odd values",
         "{\"points\": [{\"x\": 7, \"y\": 8.9}, {\"x\": {}, \"y\": []}, 3]}",
         {Vec2(7, 8), Vec2(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = stations / (std::string(c.name) + ".json");
        if (c.text) std::ofstream(file) << c.text;
        Array* points = UIViewGuankaPage::readStations(file);
        // Stops here on a wrong count, before the loop below reads past the end of the shorter
        // list.
        ASSERT_EQ(points->count(), c.stations.size());
        for (size_t i = 0; i < c.stations.size(); ++i)
            EXPECT_EQ(points->at<ObjPoint>(i)->getPoint(), c.stations[i]);
    }
}

TEST_F(GuankaTest, BackKeyReturnsToTheMenuLikeTheBackButton) {
    openGrid();
    headless().backKey();
    headless().step();
    EXPECT_NE(running<MenuViewController>(), nullptr);
}

TEST_F(GuankaTest, NoLevelsGiveNoPagesAndTheBackButtonWorks) {
    // Has to come before the grid opens, since the pages are made from this total. With no level
    // there is also no next character to scroll to, and the offset must stay at zero.
    MapLayer::sharedMapLayer()->setTotalLevel(0);
    GuankaViewController* grid = openGrid();
    EXPECT_EQ(grid->getPages()->count(), 0u);
    EXPECT_EQ(grid->getScrollView()->getContentOffset(), Vec2(0, 0));
    headless().tap(centreOf(grid->getBackButton()));
    headless().step();
    EXPECT_NE(running<MenuViewController>(), nullptr);
}

TEST_F(GuankaTest, BackButtonSitsInTheTopBar) {
    GuankaViewController* grid = openGrid();
    ControlButton* back = grid->getBackButton();
    const Rect box = back->getBoundingBox();
    // 64 * 1.3 is 83.2, cut to 83, so the bar starts at 768 - 83 = 685. The button is centred in
    // it with the half rest cut as well: a height of 40 would give 685 + 21 = 706.
    const int bar = int(64 * 1.3);
    EXPECT_EQ(box.origin.x, 20);
    EXPECT_EQ(box.origin.y, 768 - bar + int((bar - box.size.height) / 2));
    EXPECT_EQ(back->getLocalZOrder(), 20000);
}

// At 1600 x 1200 the full-size page (2048 x 1536) is scaled to the window: the page is the window,
// so the start offset only picks the page of the station after the last opened level.
class GuankaOffsetTest : public GuankaTest {
protected:
    Size windowSize() const override { return Size(1600, 1200); }
};

TEST_F(GuankaOffsetTest, InitialOffsetFollowsTheProgress) {
    struct Case {
        int progress;  // arrayGameOkLevel[0]
        Vec2 offset;
    };
    const Case cases[] = {
        {-1, Vec2(0, 0)},     {3, Vec2(0, 0)},      {24, Vec2(-1600, 0)},  // level 26 is on the second page
        {39, Vec2(-1600, 0)}, {58, Vec2(-3200, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        gameState().arrayGameOkLevel[0] = c.progress;
        GuankaViewController* grid = openGrid();
        EXPECT_EQ(gameState().game_ok_level, c.progress);
        EXPECT_EQ(grid->getScrollView()->getContentOffset(), c.offset);
    }
}

// A page is as large as the 1024 x 768 window: only the page itself can bring the next character
// into sight.
TEST_F(GuankaTest, OpensOnThePageOfTheNextCharacterToWrite) {
    const int levels = MapLayer::sharedMapLayer()->getTotalLevel();
    ASSERT_GE(levels, 60);  // three pages
    struct Case {
        int progress;  // arrayGameOkLevel[0]
        int shown;     // the level whose thumbnail must be in sight
    } cases[] = {{-1, 0}, {23, 24}, {24, 25}, {40, 41}, {levels - 2, levels - 1}, {levels + 10, levels - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        gameState().arrayGameOkLevel[0] = c.progress;
        GuankaViewController* grid = openGrid();
        UIViewGuankaItem* thumbnail = item(grid, c.shown);
        ASSERT_NE(thumbnail, nullptr);
        const Rect box = rectApplyTransform(Rect(Vec2(), thumbnail->getContentSize()),
                                            thumbnail->getNodeToWorldTransform());
        EXPECT_TRUE(Rect(0, 0, 1024, 768).containsPoint(Vec2(box.getMidX(), box.getMidY())))
            << box.getMidX() << "," << box.getMidY();
        // And a tap there opens it.
        headless().tap(Vec2(box.getMidX(), box.getMidY()));
        EXPECT_EQ(opened(), c.shown);
    }
}

}  // namespace

// At every window shape the first page is the path picture scaled to the window: its 25
// characters all whole in view, each taking the taps on its station's whole pad.
class GuankaWindowTest : public GuankaTest, public ::testing::WithParamInterface<Size> {
protected:
    Size windowSize() const override { return GetParam(); }
};

TEST_P(GuankaWindowTest, TheWholePageIsInViewAndTheWholePadTakesTheTap) {
    const Size win = GetParam();
    gameState().arrayGameOkLevel[0] = -1;
    GuankaViewController* grid = openGrid();
    auto* page = grid->getPages()->at<UIViewGuankaPage>(0);
    ASSERT_NE(page, nullptr);
    const bool large = win.height > 768;
    const float picture = large ? 2048 : 1024;
    const float k = std::min(win.width / picture, win.height / (picture * 0.75f));
    EXPECT_EQ(page->getContentSize(), Size(int(picture * k), int(picture * 0.75f * k)));
    const int pad = int(168 * picture / 2048 * k);
    ASSERT_EQ(page->getItems()->count(), 25u);
    const Rect window(0, 0, win.width, win.height);
    for (Ref* ref : *page->getItems()) {
        auto* item = static_cast<UIViewGuankaItem*>(ref);
        SCOPED_TRACE(item->getIndex());
        EXPECT_EQ(item->getContentSize(), Size(pad, pad));
        const Vec2 a = item->convertToWorldSpace(Vec2()), b = item->convertToWorldSpace(Vec2(pad, pad));
        EXPECT_TRUE(window.containsPoint(a) && window.containsPoint(b));
        // Its picture is shown as large as on the page's own scale.
        EXPECT_FLOAT_EQ(item->getPicture()->getScale(), 0.6f * picture / 2048 * k);
    }
    // A finger near the rim of the fourth pad opens the fourth character.
    UIViewGuankaItem* fourth = item(grid, 3);
    headless().tap(fourth->convertToWorldSpace(Vec2(pad * 0.95f, pad * 0.5f)));
    headless().step();
    EXPECT_EQ(opened(), 3);
}

INSTANTIATE_TEST_SUITE_P(Windows, GuankaWindowTest,
                         ::testing::Values(Size(1024, 768), Size(2048, 1536), Size(1296, 972),
                                           Size(1067, 800), Size(1366, 1024), Size(1920, 1080),
                                           Size(2340, 1080), Size(1366, 768), Size(800, 600)),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

// A finger that lands on the surface while it still glides after a flick only stops it; the
// next tap opens. The records' grid asks the same rule.
TEST_F(GuankaTest, TapOnTheGlidingSurfaceStopsItAndOpensNothing) {
    GuankaViewController* grid = openGrid();
    const Vec2 from = centreOf(item(grid, 12));
    headless().touchDown(from);
    headless().step();
    for (int i = 1; i <= 6; ++i) {
        headless().touchMove(from - Vec2(40.0f * i, 0));
        headless().step();
    }
    headless().touchUp(from - Vec2(240, 0));
    headless().step(0.03f);
    ASSERT_TRUE(grid->getScrollView()->isScrolling());
    UIViewGuankaItem* target = item(grid, 12);
    headless().tap(centreOf(target));
    headless().step();
    EXPECT_EQ(opened(), -1);
    headless().tap(centreOf(target));
    headless().step();
    EXPECT_EQ(opened(), 12);
}

// Portrait windows get the upright page, one under the other, under the back button's bar; a window
// too low for the usual page's pads (a phone on its side) gets the wide page. Either way the first
// page's 25 characters are whole in view, none under the back button, each a finger's size.
struct ShapeCase {
    Size window;
    UIViewGuankaPage::Shape shape;
};

class GuankaShapeTest : public GuankaTest, public ::testing::WithParamInterface<ShapeCase> {
protected:
    Size windowSize() const override { return GetParam().window; }
};

TEST_P(GuankaShapeTest, TheFirstPageIsWholeInViewAndEveryPadAFingersSize) {
    const ShapeCase c = GetParam();
    gameState().arrayGameOkLevel[0] = -1;
    GuankaViewController* grid = openGrid();
    EXPECT_EQ(UIViewGuankaPage::pageShape(), c.shape);
    Array* pages = grid->getPages();
    ASSERT_GE(pages->count(), 2u);
    auto* first = pages->at<UIViewGuankaPage>(0);
    auto* second = pages->at<UIViewGuankaPage>(1);
    if (c.shape == UIViewGuankaPage::Shape::Portrait) {
        EXPECT_EQ(second->getPositionX(), first->getPositionX());
        EXPECT_EQ(second->getPositionY(), first->getPositionY() - first->getContentSize().height);
        EXPECT_EQ(grid->getScrollView()->getDirection(), ScrollView::Direction::Vertical);
    } else {
        EXPECT_EQ(second->getPositionX(), first->getContentSize().width);
    }
    const Rect view = grid->getScrollView()->getViewRect();
    const Rect back = grid->getBackButton()->getBoundingBox();
    ASSERT_EQ(first->getItems()->count(), 25u);
    for (Ref* ref : *first->getItems()) {
        auto* item = static_cast<UIViewGuankaItem*>(ref);
        SCOPED_TRACE(item->getIndex());
        const Size size = item->getContentSize();
        EXPECT_GE(size.width, minimumTargetSize() - 0.5f);
        const Vec2 a = item->convertToWorldSpace(Vec2()),
                   b = item->convertToWorldSpace(Vec2(size.width, size.height));
        EXPECT_TRUE(view.containsPoint(a) && view.containsPoint(b));
        EXPECT_FALSE(back.intersectsRect(Rect(a.x, a.y, b.x - a.x, b.y - a.y)))
            << "under the back button " << back.origin.x << "," << back.origin.y << " " << back.size.width
            << "x" << back.size.height << " item " << a.x << "," << a.y;
    }
    // A tap on the last character of the page opens it.
    headless().tap(centreOf(item(grid, 24)));
    headless().step();
    EXPECT_EQ(opened(), 24);
}

INSTANTIATE_TEST_SUITE_P(Windows, GuankaShapeTest,
                         ::testing::Values(ShapeCase{Size(768, 1024), UIViewGuankaPage::Shape::Portrait},
                                           ShapeCase{Size(390, 844), UIViewGuankaPage::Shape::Portrait},
                                           ShapeCase{Size(1080, 1920), UIViewGuankaPage::Shape::Portrait},
                                           ShapeCase{Size(844, 390), UIViewGuankaPage::Shape::Wide},
                                           ShapeCase{Size(1024, 768), UIViewGuankaPage::Shape::Landscape},
                                           ShapeCase{Size(640, 480), UIViewGuankaPage::Shape::Landscape}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                             return std::to_string(int(info.param.window.width)) + "x" +
                                    std::to_string(int(info.param.window.height));
                         });
