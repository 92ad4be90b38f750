// The app center panel against a local server: the list's rows, the category tabs, the entries
// kept, the banner's advance and its taps, and the failure look with its retry.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Classes/common/UIViewLoadingAnimate.h"
#include "Classes/common/UIViewSegment.h"
#include "Classes/scene/MoreAppParser.h"
#include "Classes/scene/MoreAppViewController.h"
#include "Classes/scene/UIViewAppItem.h"
#include "Classes/scene/UIViewCellMoreApp.h"
#include "Classes/scene/UIViewHomeItemTop.h"
#include "Classes/scene/UIViewMoreAppMid.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "tests/app/scene/AppCenterFixture.h"
#include "tests/support/GateAnswer.h"
#include "tests/support/LocalServer.h"

using namespace engine;
using namespace lianzi::test;

namespace {

// Looks the row view up by tag inside the table's cell. The result is null when the table has no
// cell for `idx` or the tagged child is not a UIViewCellMoreApp, so callers assert on it before
// use.
UIViewCellMoreApp* rowAt(MoreAppViewController* panel, ssize_t idx) {
    TableViewCell* cell = panel->getTable()->cellAtIndex(idx);
    return cell ? dynamic_cast<UIViewCellMoreApp*>(cell->getChildByTag(MoreAppViewController::kRowTag))
                : nullptr;
}

// Copies the titles out as strings, in list order. A null list gives an empty vector; the cast is
// unchecked, so the entries have to be VideoInfo objects.
std::vector<std::string> titles(Array* list) {
    std::vector<std::string> out;
    if (list)
        for (Ref* r : *list) out.push_back(static_cast<VideoInfo*>(r)->getTitle());
    return out;
}

}  // namespace

class MoreAppViewControllerTest : public AppCenterTest {
protected:
    // A banner of `banners` entries, one category "a" listing `apps` entries.
    MoreAppViewController* showWith(int banners, int apps) {
        // The three documents are on the server before the panel is shown, because showing it is
        // what starts the requests.
        server.put(kHome, appDocument(bannerEntries(banners)), 200, "application/json");
        putCategories({"a"});
        putList("a", appEntries(apps));
        return showPanel();
    }
    // Time in quarter-second frames: the banner's 5-second timer needs no finer steps.
    void coarseStep(float seconds) {
        // Steps are whole quarters, so 5 seconds make 20 of them and 0.6 would run to 0.75. The
        // small margin keeps a `seconds` value that is a rounding error above a multiple from
        // adding one more step.
        for (float t = 0; t < seconds - 1e-3f; t += 0.25f) headless().director()->step(0.25f);
    }
};

// Two entries go in a row, so five make (5 + 1) / 2 = 3 rows: entries 0 and 1, then 2 and 3, then
// 4 by itself.
TEST_F(MoreAppViewControllerTest, FiveAppsGiveThreeRowsTheLastWithOneItemAtTheLeftShowingEntryFour) {
    MoreAppViewController* panel = showWith(1, 5);
    ASSERT_EQ(panel->getAppEntries()->count(), 5u);
    TableView* table = panel->getTable();
    ASSERT_EQ(table->numberOfCells(), 3);

    // The last row is at the bottom of the list.
    table->setContentOffset(table->maxContainerOffset());
    // The table gets a frame at the new offset before its last cell is asked for.
    headless().step();
    UIViewCellMoreApp* last = rowAt(panel, 2);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->getItems()->count(), 1u);
    UIViewAppItem* item = last->getItems()->at<UIViewAppItem>(0);
    // The left margin is 40 on a 2048-wide design: 40 * 1024 / 2048 = 20 in this window.
    const int a = int(40 * 1024 / 2048.0f);
    EXPECT_EQ(item->getPositionX(), float(a)) << "the left place";
    // The index counts through the whole list, not within the row: 2 full rows of 2 come before,
    // which gives 4.
    EXPECT_EQ(item->getIndex(), 4);
    EXPECT_EQ(item->getTitleLabel()->getString(), "应用4");
    UIViewCellMoreApp* middle = rowAt(panel, 1);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->getItems()->count(), 2u);

    // Calls recorded up to here are dropped, so the addresses compared below come from this tap
    // alone.
    host().clearCalls();
    headless().tap(centreOf(item));
    answerGate(headless(), GateAnswer::Right);
    EXPECT_EQ(openedUrls(), (std::vector<std::string>{"http://example.org/a/4"}));
}

// Crosses both kinds of target with the three ways a gate can end. Only the right answer may lead
// to an opened address, and in no case does the app center close.
TEST_F(MoreAppViewControllerTest, AppsAndBannerPicturesOpenOnlyOnceTheParentalGateIsPassed) {
    MoreAppViewController* panel = showWith(2, 3);
    UIViewCellMoreApp* first = rowAt(panel, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(panel->getBannerItem(0), nullptr);
    const struct {
        bool banner;
        GateAnswer answer;
        bool opens;
    } cases[] = {
        {false, GateAnswer::Right, true},       {false, GateAnswer::WrongThrice, false},
        {false, GateAnswer::Close, false},      {true, GateAnswer::Right, true},
        {true, GateAnswer::WrongThrice, false}, {true, GateAnswer::Close, false},
    };
    // The rounds share one panel, so each starts by clearing the recorded calls and putting the
    // banner back.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.banner ? "banner, " : "app, ") + gateAnswerName(c.answer));
        host().clearCalls();
        // The banner's timer keeps running through the earlier rounds and may have moved it on;
        // page 0 has to be in sight again for its picture to be tapped.
        panel->getBanner()->setContentOffset(Vec2(0, 0));
        headless().step(0.5f);
        // The app target is the second item of the first row, entry 1, hence the address ending in
        // /a/1. Both arms are cast to Node* because the conditional needs one common type.
        Node* target = c.banner ? static_cast<Node*>(panel->getBannerItem(0))
                                : static_cast<Node*>(first->getItems()->at<UIViewAppItem>(1));
        // A child's quick taps: the first asks the gate, which then takes every touch.
        for (int i = 0; i < 5; ++i) headless().tap(centreOf(target));
        // Five taps alone open nothing: the address waits for the gate's answer.
        EXPECT_TRUE(openedUrls().empty());
        answerGate(headless(), c.answer);
        // Comparing whole vectors checks the number as well as the address: if the extra taps had
        // queued further openings, the list would hold more than one entry.
        const std::vector<std::string> opened =
            c.opens ? std::vector<std::string>{c.banner ? "http://example.org/banner/0"
                                                        : "http://example.org/a/1"}
                    : std::vector<std::string>{};
        EXPECT_EQ(openedUrls(), opened);
        EXPECT_FALSE(panel->isClosed()) << "the app center stays";
    }
}

// The lists hold 2, 3 and 4 entries, so the count by itself tells which category is on show.
TEST_F(MoreAppViewControllerTest, ThreeCategoriesGiveThreeTabsAndTheFirstListLoadsAtOnce) {
    server.put(kHome, appDocument(bannerEntries(1)), 200, "application/json");
    putCategories({"one", "two", "three"});
    putList("one", appEntries(2, "one"));
    putList("two", appEntries(3, "two"));
    putList("three", appEntries(4, "three"));
    MoreAppViewController* panel = showPanel();

    UIViewSegment* segment = panel->getCategoryBar()->getSegment();
    ASSERT_EQ(segment->getItems()->count(), 3u);
    EXPECT_EQ(segment->getItem(2)->getLabelTitle()->getString(), "three");
    EXPECT_EQ(server.hits("/list/one.json"), 1);
    // Only the first category's list is fetched up front; the others wait until their tab is
    // tapped.
    EXPECT_EQ(server.hits("/list/two.json"), 0);
    EXPECT_EQ(panel->getSelectedCategory(), 0);
    EXPECT_EQ(panel->getAppEntries()->count(), 2u);
    // Two entries fill exactly one row.
    EXPECT_EQ(panel->getTable()->numberOfCells(), 1);

    // Another tab loads its own list in place of the first.
    headless().tap(centreOf(segment->getItem(1)));
    settle();
    EXPECT_EQ(panel->getSelectedCategory(), 1);
    EXPECT_EQ(server.hits("/list/two.json"), 1);
    // The new list replaces the old one. Had it been appended, there would be 2 + 3 = 5 titles
    // here.
    EXPECT_EQ(titles(panel->getAppEntries()), (std::vector<std::string>{"应用0", "应用1", "应用2"}));
}

// Keeps what the parser delivers as plain strings, taken during the callback, so the checks do not
// depend on how long the parser's arrays live.
struct ParsedLists : MoreAppParserDelegate {
    std::vector<std::string> home, apps;
    void moreAppParserHomeDidFinish(MoreAppParser*, Array* list) override { home = titles(list); }
    void moreAppParserListDidFinish(MoreAppParser*, Array* list) override { apps = titles(list); }
};

// Feeds the same four entries through the home parser and the app list parser; both must keep the
// first and third, in their original order.
TEST_F(MoreAppViewControllerTest, EntriesWithoutAnAndroidAddressAreDroppedEvenWithAnAddress) {
    std::vector<AppEntry> entries = {
        {"both", "http://example.org/android", "", ""},
        {"ios only", "", "", ""},
        {"android only", "http://example.org/android2", "", "", ""},
        {"nothing", "", "", "", ""},
    };
    server.put("/home.json", appDocument(entries), 200, "application/json");
    server.put("/apps.json", appDocument(entries), 200, "application/json");
    RefPtr<MoreAppParser> parser = MoreAppParser::create();
    ParsedLists lists;
    parser->setDelegate(&lists);
    parser->startParserHome(server.url("/home.json"));
    parser->startParserAppList(server.url("/apps.json"));
    // The two requests run independently, so the wait is for both lists, whichever comes first. An
    // empty list would look the same as no answer, which is why the document must contain entries
    // that are kept.
    ASSERT_TRUE(pumpUntil([&] { return !lists.home.empty() && !lists.apps.empty(); }));
    const std::vector<std::string> kept = {"both", "android only"};
    EXPECT_EQ(lists.home, kept);
    EXPECT_EQ(lists.apps, kept);
    // `lists` is declared after `parser` and so is destroyed before it; clearing the delegate
    // leaves the parser no pointer to a dead object.
    parser->setDelegate(nullptr);
}

// Four pages are numbered 0 to 3, so the advance after page 3 wraps to 0. The fifth expected value
// shows that the cycle goes on after the wrap.
TEST_F(MoreAppViewControllerTest, FourBannerEntriesAdvanceEveryFiveSecondsThroughOneTwoThreeZeroOne) {
    MoreAppViewController* panel = showWith(4, 1);
    ASSERT_EQ(panel->getBannerEntries()->count(), 4u);
    ScrollView* banner = panel->getBanner();
    const float pageWidth = float(panel->getPageWidth());
    ASSERT_EQ(panel->getCurrentPage(), 0);
    coarseStep(1.0f);  // somewhere inside the first 5 seconds

    for (int expected : {1, 2, 3, 0, 1}) {
        SCOPED_TRACE(expected);
        // The extra second before the loop keeps each check away from the moment of an advance.
        // Leaving loading time aside, the checks fall at 6, 11, 16, 21 and 26 seconds, and the
        // advances at 5, 10, 15, 20 and 25, one per round.
        coarseStep(MoreAppViewController::kBannerAdvanceSeconds);
        EXPECT_EQ(panel->getCurrentPage(), expected);
        // The view is wider than a page: the last pages show at the far end.
        const float x = std::max(-expected * pageWidth, banner->minContainerOffset().x);
        // Offsets are negative, so the larger value is the one nearer the start. With made-up
        // sizes, four pages of 600 in a view of 1000 could scroll to -1400 at most: page 2 would
        // sit at -1200, but page 3 at -1400 instead of -1800.
        EXPECT_FLOAT_EQ(banner->getContentOffset().x, x);
        // An advance by the timer does not leave the panel marked as scrolled.
        EXPECT_FALSE(panel->isScrolled());
    }
}

// The page counter belongs to the timer and a drag does not change it. The next advance therefore
// goes from 0 to 1, back from the far end, and not from page 3 to 0.
TEST_F(MoreAppViewControllerTest, AfterADragToPageThreeWithTheCounterAtZeroTheNextAdvanceShowsPageOne) {
    MoreAppViewController* panel = showWith(4, 1);
    ScrollView* banner = panel->getBanner();
    const Rect view = banner->getViewRect();
    const float y = view.getMidY();
    // One long drag to the far end, well inside the first 5 seconds.
    std::vector<Vec2> path;
    // 41 points, starting 10 inside the right edge and going left by 50 each, make a travel of
    // 2000.
    for (int i = 0; i <= 40; ++i) path.push_back(Vec2(view.getMaxX() - 10 - i * 50.0f, y));
    headless().drag(path);
    // Lets the movement after the release run out. The result of the wait is not checked here; the
    // offset assertion that follows fails if the banner is still short of its end.
    pumpUntil([&] { return !panel->isScrolled(); }, 3);
    ASSERT_FLOAT_EQ(banner->getContentOffset().x, banner->minContainerOffset().x) << "page 3 is in sight";
    EXPECT_EQ(panel->getCurrentPage(), 0) << "a drag leaves the counter";
    EXPECT_TRUE(openedUrls().empty());

    coarseStep(MoreAppViewController::kBannerAdvanceSeconds);
    EXPECT_EQ(panel->getCurrentPage(), 1);
    // Page 1 is reached by its plain offset of one page width, without being held at the far end.
    EXPECT_FLOAT_EQ(banner->getContentOffset().x, -float(panel->getPageWidth()));
}

TEST_F(MoreAppViewControllerTest, BannerPictureOpensOnATouchThatWandersThreePointsAtMostNotOnADrag) {
    MoreAppViewController* panel = showWith(2, 1);
    UIViewHomeItemTop* page0 = panel->getBannerItem(0);
    ASSERT_NE(page0, nullptr);
    ASSERT_TRUE(page0->getPicture()->hasTexture());
    // The limit lies between 3 and 4 points: a travel of 3 still counts as a tap, 4 is already a
    // drag.
    const struct {
        float travel;  // points, in steps of at most 1 point, then released there
        bool opens;
    } cases[] = {{0, true}, {3, true}, {4, false}, {60, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.travel);
        host().clearCalls();
        // An earlier round's drag or the timer may have moved the banner, and every path starts
        // from the centre of page 0.
        panel->getBanner()->setContentOffset(Vec2(0, 0));
        headless().step(0.5f);
        const Vec2 start = centreOf(page0);
        std::vector<Vec2> path{start};
        // A travel of 3 gives four points, at 0, 1, 2 and 3 to the left; a travel of 0 leaves the
        // start alone, a touch without any move.
        for (float d = 1; d <= c.travel; d += 1) path.push_back(start - Vec2(d, 0));
        headless().drag(path);
        pumpUntil([&] { return !panel->isScrolled(); }, 5);
        // An accepted tap shows first as a gate on the screen; a drag must not even bring that up.
        EXPECT_EQ(ParentalGateViewController::current() != nullptr, c.opens);
        if (c.opens) answerGate(headless(), GateAnswer::Right);
        EXPECT_EQ(openedUrls().size(), c.opens ? 1u : 0u);
        // The size check above does not stop the test when it fails, so the emptiness test guards
        // the access to the first element.
        if (c.opens && !openedUrls().empty()) EXPECT_EQ(openedUrls()[0], "http://example.org/banner/0");
    }
}

// Each touch starts on a target, leaves it with the first move and comes back to the start before
// the release.
TEST_F(MoreAppViewControllerTest, AFlickFromJustInsideAnItemOrTheBannerOpensNothing) {
    MoreAppViewController* panel = showWith(2, 5);
    UIViewCellMoreApp* first = rowAt(panel, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(panel->getBannerItem(0), nullptr);
    struct Case {
        const char* name;
        bool banner;
        Vec2 step;  // each move, from 2 units inside the item's edge the step points away from
    } cases[] = {
        {"item, downwards", false, {0, -15}},
        {"item, leftwards", false, {-15, 0}},
        {"banner, leftwards", true, {-15, 0}},
        {"banner, downwards", true, {0, -15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().clearCalls();
        Node* target = c.banner ? static_cast<Node*>(panel->getBannerItem(0))
                                : static_cast<Node*>(first->getItems()->at<UIViewAppItem>(0));
        // The box is taken in window coordinates and anew in every round, so it follows the banner
        // if an earlier flick has moved it.
        const Rect box =
            rectApplyTransform(Rect(Vec2(), target->getContentSize()), target->getNodeToWorldTransform());
        // Leftward moves start 2 inside the left edge, downward ones 2 inside the bottom edge, as
        // y grows upwards. The first move of 15 thus ends 13 outside the box.
        const Vec2 start =
            c.step.x < 0 ? Vec2(box.getMinX() + 2, box.getMidY()) : Vec2(box.getMidX(), box.getMinY() + 2);
        std::vector<Vec2> path = {start};
        for (int i = 0; i < 5; ++i) path.push_back(path.back() + c.step);
        // After 5 moves, 75 away, the finger returns to where it began. Press and release are then
        // at the same point, so a comparison of those two alone would take this for a tap.
        path.push_back(start);
        headless().drag(path);
        pumpUntil([&] { return !panel->isScrolled(); }, 5);
        EXPECT_EQ(ParentalGateViewController::current(), nullptr);
        EXPECT_TRUE(openedUrls().empty());
    }
}

// Goes through a failed load and a retry on the same panel, which must recover without being
// closed or created again.
TEST_F(MoreAppViewControllerTest, WithoutTheServerTheListFailsAndRetryLoadsItOnceTheServerIsBack) {
    const std::string downServer = stoppedServerAddress();
    setServerUrl(downServer);
    MoreAppViewController* panel = MoreAppViewController::sharedMoreAppViewController();
    panel->show();
    UIViewLoadingAnimate* loading = panel->getLoadingView();
    // The failure label is the sign that the attempt has ended; refused or timed-out connections
    // may take a while, hence the long limit.
    ASSERT_TRUE(pumpUntil([&] { return loading->getFailLabel()->isVisible(); }, 30));
    settle();
    EXPECT_EQ(loading->getFailLabel()->getString(), "获取列表失败！");
    EXPECT_TRUE(loading->getRetryButton()->isVisible());
    // A failed load leaves neither tabs nor rows behind.
    EXPECT_EQ(panel->getCategoryBar()->getSegment()->getItems()->count(), 0u);
    EXPECT_EQ(panel->getTable()->numberOfCells(), 0);

    // The server is back (here at another port).
    server.put(kHome, appDocument(bannerEntries(2)), 200, "application/json");
    putCategories({"a", "b"});
    putList("a", appEntries(3));
    // The address changes while the panel is already up, so the retry has to use the current one
    // and not one remembered from the first attempt.
    setServerUrl(server.base());
    // One tap repeats the whole chain: the home document with the banner, the categories, then the
    // first category's list.
    headless().tap(centreOf(loading->getRetryButton()));
    settle();
    EXPECT_FALSE(loading->getFailLabel()->isVisible());
    EXPECT_FALSE(loading->getRetryButton()->isVisible());
    EXPECT_EQ(panel->getBannerEntries()->count(), 2u);
    EXPECT_EQ(panel->getCategoryBar()->getSegment()->getItems()->count(), 2u);
    EXPECT_EQ(panel->getAppEntries()->count(), 3u);
    // Three entries need (3 + 1) / 2 = 2 rows.
    EXPECT_EQ(panel->getTable()->numberOfCells(), 2);
}
