#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Classes/common/DateUtil.h"
#include "Classes/common/UIViewLoadingAnimate.h"
#include "Classes/common/UIViewSegment.h"
#include "Classes/model/DBUtil.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/UIViewCellZiHistory.h"
#include "Classes/scene/UIViewHistoryDate.h"
#include "Classes/scene/UIViewZiHistory.h"
#include "Classes/scene/ZiHistoryViewController.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "engine/audio/null/NullAudioEngine.h"
#include "engine/render/Image.h"
#include "engine/render/KeptWindow.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "tests/app/scene/NavFixture.h"

using namespace engine;
using lianzi::test::NavTest;

namespace {

constexpr const char* kBlueUp = "data/qiaolumen/common/historyBubbleBlue_up@2x~ipad.png";
constexpr const char* kWhiteUp = "data/qiaolumen/common/historyBubbleWhite_up@2x~ipad.png";

// The browser at 1024 x 768: rows of 246, two of them in sight.
class HistoryTest : public NavTest {
protected:
    // A row as the lesson would add it for course character `level`, with a chosen day and moment
    // ("%04d-%02d-%02d %02d-%02d-%02d"), so the order is known. The character's model picture
    // stands in for the saved writing.
    void addRecord(int level, const std::string& date, const std::string& addtime) {
        PicInfo* w = word(level);
        DBZihistory::sharedDBZihistory()->getDBUtil()->insertData(
            "insert into table_zi (title, keyZi, ziHistory, date, thumb, addtime) values (?, ?, ?, ?, ?, ?)",
            {w->title, w->keyZi, w->picLetter, date, w->thumb, addtime});
    }
    static std::string moment(int minute) {
        char text[32];
        std::snprintf(text, sizeof text, "2014-05-03 10-%02d-00", minute);
        return text;
    }
    ZiHistoryViewController* openBrowser() {
        show(ZiHistoryViewController::scene());
        auto* browser = running<ZiHistoryViewController>();
        settle(browser);
        return browser;
    }
    // The rows asked of the store and their pictures come from workers: pumps frames until they
    // are shown.
    void settle(ZiHistoryViewController* browser) {
        if (browser)
            EXPECT_TRUE(headless().pumpUntil(
                [browser] { return !browser->isLoading() && !browser->picturesLoading(); }));
    }
    void tapBubble(ZiHistoryViewController* browser, size_t index) {
        headless().tap(centreOf(bubble(browser, index)));
        settle(browser);
    }
    // keyZi of the grid's records, in grid order.
    static std::vector<std::string> gridKeys(ZiHistoryViewController* browser) {
        std::vector<std::string> keys;
        for (Ref* r : *browser->getRecordList()) keys.push_back(static_cast<PicInfo*>(r)->keyZi);
        return keys;
    }
    static UIViewCellZiHistory* row(ZiHistoryViewController* browser, ssize_t index) {
        TableViewCell* cell = browser->getTable()->cellAtIndex(index);
        return cell
                   ? dynamic_cast<UIViewCellZiHistory*>(cell->getChildByTag(ZiHistoryViewController::kRowTag))
                   : nullptr;
    }
    static UIViewHistoryDate* bubble(ZiHistoryViewController* browser, size_t index) {
        return browser->getBubbles()->at<UIViewHistoryDate>(index);
    }
    void tapTab(ZiHistoryViewController* browser, int tab) {
        headless().tap(centreOf(browser->getSegment()->getItem(tab)));
        headless().step();
        settle(browser);
    }
};

TEST_F(HistoryTest, OpensWithTheTitleAndTheByDateTabSelected) {
    ZiHistoryViewController* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getTitleLabel()->getString(), "练字记录");
    EXPECT_EQ(browser->getSortType(), 0);
    UIViewSegment* segment = browser->getSegment();
    ASSERT_EQ(segment->getItems()->count(), 2u);
    EXPECT_EQ(segment->getItem(0)->getInfo()->getTitle(), "按日期");
    EXPECT_EQ(segment->getItem(1)->getInfo()->getTitle(), "按汉字");
    EXPECT_EQ(segment->getItem(0)->getLabelTitle()->getColor(), Color3B(255, 102, 110));
    EXPECT_EQ(segment->getItem(1)->getLabelTitle()->getColor(), Color3B(101, 154, 229));
    // The back button in the top bar, the bubbles right under the tabs, the grid below them.
    const Rect back = browser->getBackButton()->getBoundingBox();
    EXPECT_EQ(back.origin.x, 20);
    EXPECT_EQ(browser->getBarHeight(), int(back.size.height + 8));
    EXPECT_EQ(browser->getBubbleRow()->getPositionY() + browser->getBubbleRow()->getViewSize().height,
              segment->getPositionY());
    EXPECT_EQ(browser->getTable()->getPosition(), Vec2(20, 0));
    // The grid stands on the window's lower edge and is as high as the bubble row's bottom, so the
    // two meet without gap or overlap.
    EXPECT_EQ(browser->getTable()->getViewSize().height, browser->getBubbleRow()->getPositionY());
    EXPECT_EQ(browser->getCellHeight(), 246);
}

// The reward's kept window buffer, spared for the next lesson, does not stay under the records'
// own window-sized pictures.
TEST_F(HistoryTest, OpeningLetsTheLessonsSpareWindowBufferGo) {
    { KeptWindowBuffers::Pixels kept = KeptWindowBuffers::allocate(4096); }
    ASSERT_NE(KeptWindowBuffers::get().spare, nullptr);
    ASSERT_NE(openBrowser(), nullptr);
    EXPECT_EQ(KeptWindowBuffers::get().spare, nullptr);
}

TEST_F(HistoryTest, EmptyStoreShowsNoBubblesAndAnEmptyGrid) {
    ZiHistoryViewController* browser = openBrowser();
    EXPECT_EQ(browser->getBubbles()->count(), 0u);
    EXPECT_EQ(browser->getTable()->numberOfCells(), 0);
    // Switching the grouping has to work with nothing to select: both lists stay empty while the
    // tab and its colours still change.
    tapTab(browser, 1);
    EXPECT_EQ(browser->getSortType(), 1);
    EXPECT_EQ(browser->getBubbles()->count(), 0u);
    EXPECT_EQ(browser->getTable()->numberOfCells(), 0);
    EXPECT_EQ(browser->getSegment()->getItem(1)->getLabelTitle()->getColor(), Color3B(255, 102, 110));
    EXPECT_EQ(browser->getSegment()->getItem(0)->getLabelTitle()->getColor(), Color3B(101, 154, 229));
}

TEST_F(HistoryTest, NineRecordsOfOneDayFillRowsOf4_4_1NewestFirst) {
    for (int i = 0; i < 9; ++i) addRecord(i, "2014/5月3日", moment(i));
    ZiHistoryViewController* browser = openBrowser();
    ASSERT_EQ(browser->getBubbles()->count(), 1u);
    // A day of another year than this one says its year.
    EXPECT_EQ(bubble(browser, 0)->getDateLabel()->getString(), "2014年\n5月3日");
    ASSERT_EQ(browser->getTable()->numberOfCells(), 3);
    std::vector<std::string> expected;
    for (int i = 8; i >= 0; --i) expected.push_back(word(i)->keyZi);
    EXPECT_EQ(gridKeys(browser), expected);

    // Rows in sight: the first two; scroll to the end for the third.
    browser->getTable()->setContentOffset(browser->getTable()->minContainerOffset());
    headless().step();
    const size_t counts[] = {4, 4, 1};
    for (ssize_t r = 0; r < 3; ++r) {
        if (!row(browser, r)) {
            browser->getTable()->setContentOffset(Vec2(0, 0));
            headless().step();
        }
        UIViewCellZiHistory* cells = row(browser, r);
        ASSERT_NE(cells, nullptr) << r;
        ASSERT_EQ(cells->getPictures()->count(), counts[r]) << r;
        for (size_t i = 0; i < counts[r]; ++i) {
            auto* picture = cells->getPictures()->at<UIViewZiHistory>(i);
            EXPECT_EQ(picture->getIndex(), int(4 * r + i));
            EXPECT_TRUE(picture->getPicture()->hasTexture()) << r << "/" << i;
            // Four to a row with equal gaps of 20.
            EXPECT_EQ(picture->getPosition(), Vec2(20 + i * (20 + 221), 4)) << r << "/" << i;
            EXPECT_EQ(picture->getContentSize(), Size(221, 238));
            EXPECT_FLOAT_EQ(picture->getPicture()->getBoundingBox().size.width, 221);
        }
    }
}

TEST_F(HistoryTest, TwoCharactersOnOneDayInBothGroupings) {
    // Character 0 at minutes 0 and 2, character 1 at minutes 1 and 3.
    for (int i = 0; i < 4; ++i) addRecord(i % 2, "2014/5月3日", moment(i));
    const std::string a = word(0)->keyZi, b = word(1)->keyZi;
    ZiHistoryViewController* browser = openBrowser();
    ASSERT_EQ(browser->getBubbles()->count(), 1u);
    EXPECT_EQ(gridKeys(browser), (std::vector<std::string>{b, a, b, a}));
    EXPECT_TRUE(bubble(browser, 0)->getDateLabel()->isVisible());
    EXPECT_FALSE(bubble(browser, 0)->getThumbSprite()->isVisible());

    tapTab(browser, 1);
    ASSERT_EQ(browser->getBubbles()->count(), 2u);
    // The character written last comes first; each bubble shows its thumbnail.
    EXPECT_EQ(browser->getDateList()->at<PicInfo>(0)->keyZi, b);
    EXPECT_EQ(browser->getDateList()->at<PicInfo>(1)->keyZi, a);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(bubble(browser, i)->getThumbSprite()->isVisible());
        EXPECT_TRUE(bubble(browser, i)->getThumbSprite()->hasTexture());
        EXPECT_FALSE(bubble(browser, i)->getDateLabel()->isVisible());
        EXPECT_EQ(bubble(browser, i)->getColorType(), 2);
    }
    EXPECT_EQ(gridKeys(browser), (std::vector<std::string>{b, b}));
    EXPECT_TRUE(bubble(browser, 0)->isSelected());

    // A tap on the other bubble shows its records, and the selected look moves with it.
    tapBubble(browser, 1);
    EXPECT_EQ(gridKeys(browser), (std::vector<std::string>{a, a}));
    EXPECT_FALSE(bubble(browser, 0)->isSelected());
    EXPECT_FALSE(bubble(browser, 0)->getDownSprite()->isVisible());
    EXPECT_TRUE(bubble(browser, 1)->isSelected());
    EXPECT_TRUE(bubble(browser, 1)->getDownSprite()->isVisible());

    // Back to the days: one bubble again, first selected.
    tapTab(browser, 0);
    ASSERT_EQ(browser->getBubbles()->count(), 1u);
    EXPECT_EQ(gridKeys(browser), (std::vector<std::string>{b, a, b, a}));
}

TEST_F(HistoryTest, BubbleLooksFollowColourAndSelection) {
    struct Case {
        int colour;
        bool selected;
        const char* up;
        bool down;
        Color3B label;
    };
    // Selection changes the whole look of colour 0: up picture, down picture and label. Colour 2
    // keeps its white picture and white label, and only the down picture tells the selected
    // bubble.
    const Case cases[] = {
        {0, true, kWhiteUp, true, Color3B(101, 154, 229)},
        {0, false, kBlueUp, false, Color3B::WHITE},
        {2, true, kWhiteUp, true, Color3B::WHITE},
        {2, false, kWhiteUp, false, Color3B::WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colour) + (c.selected ? " selected" : ""));
        UIViewHistoryDate* b = UIViewHistoryDate::createWithFrame(Rect(0, 0, 125, 115));
        b->setColorType(c.colour);
        // The opposite state is set first, so the call that counts is a real change and not a
        // repeat of the state the bubble was created in.
        b->selectItem(!c.selected);
        b->selectItem(c.selected);
        EXPECT_EQ(b->getUpPicture(), c.up);
        EXPECT_EQ(b->getDownSprite()->isVisible(), c.down);
        EXPECT_EQ(b->getDateLabel()->getColor(), c.label);
    }
}

TEST_F(HistoryTest, NewWritingAppearsFirst) {
    for (int i = 0; i < 3; ++i) addRecord(i, "2014/5月3日", moment(i));
    // No day or time is filled in here; addItem() supplies today's date, which is later than the
    // 2014 records and so heads the list.
    PicInfo* fresh = PicInfo::create();
    fresh->title = word(5)->title;
    fresh->keyZi = word(5)->keyZi;
    fresh->ziHistory = word(5)->picLetter;
    fresh->thumb = word(5)->thumb;
    DBZihistory::sharedDBZihistory()->addItem(fresh);

    ZiHistoryViewController* browser = openBrowser();
    ASSERT_EQ(browser->getBubbles()->count(), 2u);
    DateParts now{};
    getLocalDate(&now);
    const std::string today = DBZihistory::dateText(now.year, now.month, now.day);
    EXPECT_EQ(browser->getDateList()->at<PicInfo>(0)->date, today);
    // The bubble leaves out the year and shows the text after the slash, as "5月3日" from
    // "2014/5月3日".
    EXPECT_EQ(bubble(browser, 0)->getDateLabel()->getString(), today.substr(today.find('/') + 1));
    ASSERT_EQ(browser->getRecordList()->count(), 1u);
    EXPECT_EQ(browser->getRecordList()->at<PicInfo>(0)->keyZi, word(5)->keyZi);

    tapTab(browser, 1);
    EXPECT_EQ(browser->getDateList()->at<PicInfo>(0)->keyZi, word(5)->keyZi);
}

TEST_F(HistoryTest, DragOnAPictureScrollsAndOpensNothingAndATapOpensTheSheet) {
    for (int i = 0; i < 12; ++i) addRecord(i, "2014/5月3日", moment(i));
    ZiHistoryViewController* browser = openBrowser();
    UIViewZiHistory* picture = row(browser, 0)->getPictures()->at<UIViewZiHistory>(1);
    const Vec2 from = centreOf(picture);
    std::vector<Vec2> path;
    for (int i = 0; i <= 12; ++i) path.push_back(from + Vec2(0, 15.0f * i));
    headless().drag(path);
    headless().step(1.0f);
    EXPECT_EQ(running<ZiHistoryViewController>(), browser);
    EXPECT_GT(browser->getTable()->getContentOffset().y, browser->getTable()->minContainerOffset().y);

    // A clean tap on a picture in sight opens its record on the writing sheet.
    browser->getTable()->setContentOffset(browser->getTable()->minContainerOffset());
    headless().step();
    picture = row(browser, 0)->getPictures()->at<UIViewZiHistory>(2);
    auto* record = browser->getRecordList()->at<PicInfo>(2);
    const int level = UIViewXuehanzi::sharedUIViewXuehanzi()->getLevelOfKeyZi(record->keyZi);
    headless().tap(centreOf(picture));
    headless().step();
    auto* sheet = running<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(gameState().game_level, level);
    EXPECT_EQ(level, 9);
    EXPECT_TRUE(sheet->getWritingSprite()->hasTexture());
}

// A tap 30 ms after a flick lands on the still gliding grid: it stops the grid and opens nothing, as
// on the character grid; the next tap opens.
TEST_F(HistoryTest, TapOnTheGlidingGridStopsItAndOpensNothing) {
    for (int i = 0; i < 40; ++i) addRecord(i % 20, "2014/5月3日", moment(i));
    ZiHistoryViewController* browser = openBrowser();
    const Vec2 from = centreOf(row(browser, 0)->getPictures()->at<UIViewZiHistory>(1));
    headless().touchDown(from);
    headless().step();
    for (int i = 1; i <= 6; ++i) {
        headless().touchMove(from + Vec2(0, 30.0f * i));
        headless().step();
    }
    headless().touchUp(from + Vec2(0, 180));
    headless().step(0.03f);
    ASSERT_TRUE(browser->getTable()->isScrolling());
    const Vec2 at = browser->getTable()->convertToWorldSpace(Vec2(
        browser->getTable()->getViewSize().width * 0.4f, browser->getTable()->getViewSize().height * 0.5f));
    headless().tap(at);
    headless().step();
    EXPECT_EQ(running<ZiHistoryViewController>(), browser);
    headless().tap(at);
    headless().step();
    EXPECT_NE(running<WriteFinishViewController>(), nullptr);
}

// A character that left the course keeps its key in the records: its writing is still listed and
// opens on the sheet, without the picture of the character that now has its lesson number.
TEST_F(HistoryTest, AWritingOfACharacterNoLongerInTheCourseStillShows) {
    addRecord(3, "2014/5月3日", moment(1));
    PicInfo* w = word(4);
    DBZihistory::sharedDBZihistory()->getDBUtil()->insertData(
        "insert into table_zi (title, keyZi, ziHistory, date, thumb, addtime) values (?, ?, ?, ?, ?, ?)",
        {"ying3", "ying3_cn", w->picLetter, "2014/5月3日",
         "data/qiaolumen/letter_thumb/L_ying3_cn@2x~ipad.png", moment(2)});
    ZiHistoryViewController* browser = openBrowser();
    ASSERT_EQ(gridKeys(browser), (std::vector<std::string>{"ying3_cn", word(3)->keyZi}));
    headless().tap(centreOf(row(browser, 0)->getPictures()->at<UIViewZiHistory>(0)));
    headless().step();
    auto* sheet = running<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->getWritingSprite()->hasTexture());
    EXPECT_FALSE(sheet->getElementPicture()->isVisible());
    EXPECT_FALSE(sheet->getButton(WriteFinishViewController::kTagRetry)->isVisible());
    EXPECT_TRUE(sheet->getButton(WriteFinishViewController::kTagHistory)->isVisible());

    // A character of the course opens with its own picture and can be written again.
    Array* kept = DBZihistory::sharedDBZihistory()->getAllItemByZi(word(3)->keyZi);
    ASSERT_TRUE(kept && kept->count() == 1);
    gameState().game_level = 3;
    show(WriteFinishViewController::scene(kept->at<PicInfo>(0)));
    sheet = running<WriteFinishViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->getElementPicture()->isVisible());
    EXPECT_TRUE(sheet->getButton(WriteFinishViewController::kTagRetry)->isVisible());
}

// The list under the finger follows it, so each move lands just off the view it began on and the
// end lands back on it: only the distance from the start tells the drag.
TEST_F(HistoryTest, ADragFromJustInsideAPictureOrABubbleOpensAndChoosesNothing) {
    for (int i = 0; i < 12; ++i) addRecord(i, "2014/5月3日", moment(i));
    ZiHistoryViewController* browser = openBrowser();
    struct Case {
        const char* name;
        bool onBubble;
        Vec2 step;  // each move, from 2 units inside the edge it points across
        int moves;
    } cases[] = {
        {"picture, upwards 15 a move", false, {0, 15}, 6},
        {"picture, upwards 30 a move", false, {0, 30}, 3},
        {"bubble, leftwards 15 a move", true, {-15, 0}, 6},
        {"bubble, leftwards 40 a move", true, {-40, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tapTab(browser, c.onBubble ? 1 : 0);
        browser->getTable()->setContentOffset(browser->getTable()->minContainerOffset());
        browser->getBubbleRow()->setContentOffset(Vec2(0, 0));
        headless().step();
        const std::vector<std::string> grid = gridKeys(browser);
        Node* target = c.onBubble
                           ? static_cast<Node*>(bubble(browser, 1))
                           : static_cast<Node*>(row(browser, 0)->getPictures()->at<UIViewZiHistory>(1));
        const Rect box =
            rectApplyTransform(Rect(Vec2(), target->getContentSize()), target->getNodeToWorldTransform());
        std::vector<Vec2> path = {c.step.x < 0 ? Vec2(box.getMinX() + 2, box.getMidY())
                                               : Vec2(box.getMidX(), box.getMaxY() - 2)};
        for (int i = 0; i < c.moves; ++i) path.push_back(path.back() + c.step);
        headless().drag(path);
        headless().step(1.0f);
        EXPECT_EQ(running<ZiHistoryViewController>(), browser);
        EXPECT_TRUE(bubble(browser, 0)->isSelected());
        EXPECT_EQ(gridKeys(browser), grid);
    }
    // A tap on the bubble still chooses it.
    browser->getBubbleRow()->setContentOffset(Vec2(0, 0));
    headless().step();
    tapBubble(browser, 1);
    EXPECT_TRUE(bubble(browser, 1)->isSelected());
}

// The saved writings are decoded on workers and shown when they come; one that cannot be read
// leaves its place empty and keeps nothing waiting; a grid rebuilt while its pictures are still
// being decoded shows only the new ones.
TEST_F(HistoryTest, PicturesComeFromWorkersAndAnUnreadableOneLeavesItsPlaceEmpty) {
    for (int i = 0; i < 4; ++i) addRecord(3 + i, "2014/5月2日", moment(10 + i));
    addRecord(0, "2014/5月3日", moment(0));
    DBZihistory::sharedDBZihistory()->getDBUtil()->insertData(
        "insert into table_zi (title, keyZi, ziHistory, date, thumb, addtime) values (?, ?, ?, ?, ?, ?)",
        {word(1)->title, word(1)->keyZi, "/nonexistent/writing.png", "2014/5月3日", word(1)->thumb,
         moment(1)});
    addRecord(2, "2014/5月3日", moment(2));

    show(ZiHistoryViewController::scene());
    auto* browser = running<ZiHistoryViewController>();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(headless().pumpUntil([browser] { return !browser->isLoading(); }));
    // The other day chosen while the first day's pictures may still be on their way.
    headless().tap(centreOf(bubble(browser, 1)));
    ASSERT_TRUE(headless().pumpUntil([browser] { return !browser->isLoading(); }));
    ASSERT_TRUE(headless().pumpUntil([browser] { return !browser->picturesLoading(); }));
    ASSERT_NE(row(browser, 0), nullptr);
    ASSERT_EQ(row(browser, 0)->getPictures()->count(), 4u);
    for (Ref* r : *row(browser, 0)->getPictures())
        EXPECT_TRUE(static_cast<UIViewZiHistory*>(r)->getPicture()->hasTexture());

    tapBubble(browser, 0);
    ASSERT_EQ(row(browser, 0)->getPictures()->count(), 3u);
    const bool shown[] = {true, false, true};  // newest first: the unreadable one in the middle
    for (size_t i = 0; i < 3; ++i) {
        auto* picture = row(browser, 0)->getPictures()->at<UIViewZiHistory>(i);
        EXPECT_EQ(picture->getPicture()->hasTexture(), shown[i]) << i;
        EXPECT_FALSE(picture->isPictureLoading()) << i;
        if (shown[i]) EXPECT_FLOAT_EQ(picture->getPicture()->getBoundingBox().size.width, 221) << i;
    }
}

TEST_F(HistoryTest, ChoosingAnotherBubbleShowsItsNewestRecordsAtTheTop) {
    // Two days of twelve writings each (three rows, one and a half in sight).
    for (int i = 0; i < 12; ++i) addRecord(i, "2014/5月3日", moment(i));
    for (int i = 0; i < 12; ++i) addRecord(i, "2014/5月2日", moment(20 + i));
    ZiHistoryViewController* browser = openBrowser();
    ASSERT_EQ(browser->getBubbles()->count(), 2u);
    TableView* table = browser->getTable();
    const float top = table->minContainerOffset().y;
    const std::vector<std::pair<const char*, size_t>> choices = {{"the other day", 1}, {"back again", 0}};
    for (const auto& [name, index] : choices) {
        SCOPED_TRACE(name);
        table->setContentOffset(table->maxContainerOffset());  // scrolled to the oldest
        headless().step();
        tapBubble(browser, index);
        EXPECT_TRUE(bubble(browser, index)->isSelected());
        EXPECT_EQ(table->getContentOffset().y, top);
        ASSERT_NE(row(browser, 0), nullptr);
        EXPECT_EQ(browser->getRecordList()->at<PicInfo>(0)->keyZi, word(11)->keyZi);
    }
}

TEST_F(HistoryTest, ManyDaysScrollAsFarAsTheLastBubble) {
    const int days = 40;
    for (int d = 0; d < days; ++d)
        addRecord(0, "2014/" + std::to_string(1 + d / 28) + "月" + std::to_string(1 + d % 28) + "日",
                  moment(d));
    ZiHistoryViewController* browser = openBrowser();
    EXPECT_EQ(browser->getDateList()->count(), size_t(days));
    EXPECT_EQ(bubble(browser, 0)->getDateLabel()->getString(), "2014年\n2月12日");
    // Bubbles are made a page ahead of the row's end in view; scrolling to the end makes the rest.
    ScrollView* bubbles = browser->getBubbleRow();
    EXPECT_LT(browser->getBubbles()->count(), size_t(days));
    bubbles->setContentOffset(Vec2(-100000, 0));
    ASSERT_EQ(browser->getBubbles()->count(), size_t(days));
    const Rect last = bubble(browser, days - 1)->getBoundingBox();
    EXPECT_EQ(bubbles->getContainer()->getContentSize().width, last.getMaxX());
    EXPECT_EQ(bubbles->getContentOffset().x, bubbles->getViewSize().width - last.getMaxX());
    EXPECT_EQ(bubble(browser, days - 1)->getDateLabel()->getString(), "2014年\n1月1日");
}

// Another program holds the records file far longer than a frame: the browser's frames go on with
// the spinner over the grid, and the rows come when the file is free.
TEST_F(HistoryTest, ARecordsFileHeldByAnotherProgramFreezesNoFrame) {
    for (int i = 0; i < 3; ++i) addRecord(i, "2014/5月3日", moment(i));
    const int wait = DBUtil::busyTimeoutMs();
    DBUtil::setBusyTimeoutMs(20000);
    DBUtil other;
    other.openDBWithPath(DBZihistory::sharedDBZihistory()->getDBUtil()->getPath());
    ASSERT_TRUE(other.executeOn("begin exclusive", {}, "lock: %d %s\n"));
    const auto start = std::chrono::steady_clock::now();
    show(ZiHistoryViewController::scene());
    auto* browser = running<ZiHistoryViewController>();
    ASSERT_NE(browser, nullptr);
    for (int i = 0; i < 10; ++i) headless().step();
    // Had a frame waited for the lock, it would have taken the whole 20 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(browser->isLoading());
    EXPECT_TRUE(browser->getLoadingView()->getAnimationSprite()->isVisible());
    EXPECT_TRUE(browser->getBubbles()->empty());
    other.comitTransaction(0);
    other.closeDB();
    settle(browser);
    DBUtil::setBusyTimeoutMs(wait);
    EXPECT_EQ(browser->getBubbles()->count(), 1u);
    EXPECT_EQ(browser->getRecordList()->count(), 3u);
    EXPECT_FALSE(browser->getLoadingView()->getAnimationSprite()->isVisible());
}

// A day of this year shows as before; another year's day says which year.
TEST_F(HistoryTest, ADayOfAnotherYearShowsItsYear) {
    const std::pair<const char*, const char*> cases[] = {
        {"2027/1月1日", "1月1日"},
        {"2026/1月1日", "2026年\n1月1日"},
        {"2028/12月31日", "2028年\n12月31日"},
        {"no day", ""},
    };
    for (const auto& [date, label] : cases)
        EXPECT_EQ(UIViewHistoryDate::labelOfDate(date, 2027), label) << date;
}

TEST_F(HistoryTest, BackButtonAndBackKeyReturnToTheMenuWithTheButtonSound) {
    for (int viaKey = 0; viaKey < 2; ++viaKey) {
        SCOPED_TRACE(viaKey ? "back key" : "back button");
        ZiHistoryViewController* browser = openBrowser();
        // Cleared after opening, so the first sound on record belongs to the way back.
        headless().audio()->clearCalls();
        if (viaKey)
            headless().backKey();
        else
            headless().tap(centreOf(browser->getBackButton()));
        headless().step();
        EXPECT_NE(running<MenuViewController>(), nullptr);
        ASSERT_FALSE(headless().audio()->effectsPlayed().empty());
        EXPECT_EQ(headless().audio()->effectsPlayed().front(), "data/qiaolumen/sound/se_button.wav");
    }
}

TEST_F(HistoryTest, MenuPushesTheBrowserAndItsBackButtonReplacesItWithANewMenu) {
    show(MenuViewController::scene());
    const size_t depth = headless().director()->getSceneCount();
    MenuViewController* menu = running<MenuViewController>();
    ControlButton* records = nullptr;
    for (Ref* b : *menu->getButtons())
        if (static_cast<ControlButton*>(b)->getTag() == MenuViewController::kTagHistory)
            records = static_cast<ControlButton*>(b);
    ASSERT_NE(records, nullptr);
    headless().tap(centreOf(records));
    headless().step();
    ZiHistoryViewController* browser = running<ZiHistoryViewController>();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(headless().director()->getSceneCount(), depth + 1);
    headless().tap(centreOf(browser->getBackButton()));
    headless().step();
    EXPECT_NE(running<MenuViewController>(), nullptr);
    // Still one above the starting depth: the browser's scene was exchanged for a new menu on top
    // of the first one. A pop would have brought the count back to `depth`.
    EXPECT_EQ(headless().director()->getSceneCount(), depth + 1);
}

}  // namespace

// A portrait window holds one column of pictures; a low window keeps four to a row. Either way each
// picture's frame is whole inside its row and no wider than high, the writing as wide as its frame.
struct GridShape {
    Size window;
    int perRow;
};

class HistoryShapeTest : public HistoryTest, public ::testing::WithParamInterface<GridShape> {
protected:
    Size windowSize() const override { return GetParam().window; }
};

TEST_P(HistoryShapeTest, PicturesAreWholeInTheirRows) {
    const GridShape c = GetParam();
    for (int i = 0; i < 6; ++i) addRecord(i, "2014/5月3日", moment(i));
    ZiHistoryViewController* browser = openBrowser();
    EXPECT_EQ(browser->picturesPerRow(), c.perRow);
    EXPECT_EQ(browser->getTable()->numberOfCells(), (6 + c.perRow - 1) / c.perRow);
    UIViewCellZiHistory* first = row(browser, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getPictures()->count(), size_t(c.perRow));
    const Size rowSize = first->getContentSize();
    for (Ref* ref : *first->getPictures()) {
        auto* picture = static_cast<UIViewZiHistory*>(ref);
        SCOPED_TRACE(picture->getIndex());
        const Rect box = picture->getBoundingBox();
        // Never wider than high: the square writing, as wide as its frame, is never cut.
        EXPECT_LE(box.size.width, box.size.height);
        EXPECT_GE(box.getMinX(), 0);
        EXPECT_LE(box.getMaxX(), rowSize.width);
        EXPECT_GE(box.getMinY(), 0);
        EXPECT_LE(box.getMaxY(), rowSize.height);
        EXPECT_FLOAT_EQ(picture->getPicture()->getBoundingBox().size.width, box.size.width);
        if (c.perRow == 1) EXPECT_NEAR(box.getMidX(), rowSize.width / 2, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, HistoryShapeTest,
                         ::testing::Values(GridShape{Size(768, 1024), 1}, GridShape{Size(390, 844), 1},
                                           GridShape{Size(844, 390), 4}, GridShape{Size(1024, 768), 4}),
                         [](const ::testing::TestParamInfo<GridShape>& info) {
                             return std::to_string(int(info.param.window.width)) + "x" +
                                    std::to_string(int(info.param.window.height));
                         });

namespace {

// A saved writing as the lesson leaves it: a window-sized picture, clear but for the sheet at the
// store's display rectangle, opaque inside a translucent rim, with a stroke of soft edges across.
std::string writeSavedWriting(const std::string& path, const Size& window, const Rect& sheet) {
    const int w = int(window.width), h = int(window.height);
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4, 0);
    const int x0 = int(sheet.getMinX()), x1 = int(sheet.getMaxX());
    const int y0 = h - int(sheet.getMaxY()), y1 = h - int(sheet.getMinY());  // rows from the top
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
            unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const int edge = std::min({x - x0, y - y0, x1 - 1 - x, y1 - 1 - y});
            const int mid = (y0 + y1) / 2;
            const bool stroke = std::abs(y - mid) < 12 && x > x0 + 40 && x < x1 - 40;
            p[0] = static_cast<unsigned char>(stroke ? 230 : 250 - (x & 15));
            p[1] = static_cast<unsigned char>(stroke ? 20 : 240 - (y & 31));
            p[2] = static_cast<unsigned char>(stroke ? 20 : 220);
            p[3] = static_cast<unsigned char>(edge >= 8 ? (stroke && std::abs(y - mid) > 8 ? 160 : 255)
                                                        : edge * 30);
        }
    RefPtr<Image> image(Image::create());
    image->initWithRawData(px.data(), w, h);
    image->saveToFile(path);
    return path;
}

}  // namespace

// Each sheet is drawn under its picture leaving out what the picture then paints opaque: the grid
// shows the very pixels of the whole sheets under the pictures, also off whole pixels while the
// grid scrolls (drawn whole here: a node between sheet and picture).
TEST_F(HistoryTest, PicturesOverTheirSheetsLookAsOverWholeSheets) {
    // The store's display rectangle when it has one (the grid shows that part), else the whole.
    const Size window = Director::getInstance()->getWinSize();
    const Rect shown = DBZihistory::sharedDBZihistory()->getDispRect();
    const Rect sheet = shown.size.width > 0 ? shown
                                            : Rect(window.width * 0.2f, window.height * 0.1f,
                                                   window.height * 0.8f, window.height * 0.8f);
    const std::string picture = writeSavedWriting(headless().tempDir() + "/saved.png", window, sheet);
    for (int i = 0; i < 6; ++i) {
        PicInfo* w = word(i);
        DBZihistory::sharedDBZihistory()->getDBUtil()->insertData(
            "insert into table_zi (title, keyZi, ziHistory, date, thumb, addtime) values (?, ?, ?, ?, ?, ?)",
            {w->title, w->keyZi, picture, "2014/5月3日", w->thumb, moment(i)});
    }
    ZiHistoryViewController* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    const struct {
        float offset;
        uint8_t opacity;  // of every picture view
    } cases[] = {{0, 255}, {37.4f, 255}, {0, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.opacity));
        browser->getTable()->setContentOffset(browser->getTable()->minContainerOffset() + Vec2(0, c.offset));
        settle(browser);
        for (ssize_t r = 0; r < browser->getTable()->numberOfCells(); ++r)
            if (UIViewCellZiHistory* cells = row(browser, r))
                for (Ref* p : *cells->getPictures()) static_cast<UIViewZiHistory*>(p)->setOpacity(c.opacity);
        headless().step();
        RefPtr<Image> under(headless().renderer()->readWindowPixels());
        std::vector<RefPtr<Node>> between;
        for (ssize_t r = 0; r < browser->getTable()->numberOfCells(); ++r)
            if (UIViewCellZiHistory* cells = row(browser, r))
                for (Ref* p : *cells->getPictures()) {
                    auto* view = static_cast<UIViewZiHistory*>(p);
                    ASSERT_TRUE(view->getPicture()->hasTexture());
                    view->reorderChild(view->getPicture(), 1);
                    between.emplace_back(Node::create());
                    view->addChild(between.back().get());
                }
        headless().step();
        RefPtr<Image> whole(headless().renderer()->readWindowPixels());
        ASSERT_TRUE(under && whole);
        int differ = 0;
        for (int y = 0; y < under->getHeight(); ++y)
            for (int x = 0; x < under->getWidth(); ++x)
                differ += !(under->getPixel(x, y) == whole->getPixel(x, y));
        EXPECT_EQ(differ, 0);
        for (const RefPtr<Node>& node : between) {
            static_cast<UIViewZiHistory*>(node->getParent())
                ->reorderChild(static_cast<UIViewZiHistory*>(node->getParent())->getPicture(), 0);
            node->removeFromParent();
        }
    }
}
