// The list and loading widgets on the headless engine: the segment row (layout, scrolling, taps and
// re-selection, clipped tabs), the title bar, and the loading view's two looks and its failure text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/common/SegmentItemInfo.h"
#include "Classes/common/UIViewLoadingAnimate.h"
#include "Classes/common/UIViewPlayTitleBar.h"
#include "Classes/common/UIViewSegment.h"
#include "Classes/common/UIViewSegmentItem.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/HeadlessFixture.h"

using namespace engine;
using namespace lianzi::test;

namespace {

// Two colours of the test's own, clearly apart, because selectedTabs tells a selected tab by the
// colour of its title.
const Color3B kNormal(101, 154, 229);
const Color3B kSelected(255, 102, 110);

// Notes the index of the reported tabs in order, repeats included, so that a second tap on the
// same tab can be seen.
struct SegmentClicks : UIViewSegmentDelegate {
    std::vector<int> clicks;
    void viewSegmenDidClick(UIViewSegment*, UIViewSegmentItem* item) override {
        clicks.push_back(item->getIndex());
    }
};

SegmentItemInfo* info(const std::string& title) {
    SegmentItemInfo* i = SegmentItemInfo::create();
    i->setTitle(title);
    return i;
}

// Where a test keeps its screenshot: $LIANZI_SHOTS when set (to look at them), else the test's own
// temporary folder.
std::string shotPath(Headless& headless, const std::string& name) {
    // A variable that is set but empty counts as not set.
    const char* dir = std::getenv("LIANZI_SHOTS");
    return (dir && *dir ? std::string(dir) : headless.tempDir()) + "/" + name;
}

// The window point at the middle of a node.
Vec2 centreOf(Node* node) {
    // The content size is in the node's own coordinates, so the node itself converts the point.
    return node->convertToWorldSpace(
        Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
}

// Indices of the tabs whose title has the selected colour.
std::vector<int> selectedTabs(UIViewSegment* segment) {
    // Returns a list rather than one index, so that no selected tab, or two at once, fails the
    // comparison. A title in neither colour fails the test here.
    std::vector<int> out;
    for (size_t i = 0; i < segment->getItems()->count(); ++i) {
        const Color3B c = segment->getItem(int(i))->getLabelTitle()->getColor();
        if (c == kSelected)
            out.push_back(int(i));
        else
            EXPECT_TRUE(c == kNormal) << "tab " << i;
    }
    return out;
}

}  // namespace

class WidgetsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        scene = Scene::create();
        // The scene must be running before a test steps frames or taps, or its widgets would be
        // neither drawn nor touched.
        headless().run(scene);
    }
    // Colours and delegate are set before the tabs are added, so they are in place when the first
    // tab shows as selected. The frame step lets the layout settle before a test taps.
    UIViewSegment* makeSegment(const Rect& frame, const std::vector<std::string>& titles) {
        UIViewSegment* segment = UIViewSegment::createWithFrame(frame);
        segment->normalColor = kNormal;
        segment->selectedColor = kSelected;
        segment->setDelegate(&clicks);
        for (const auto& t : titles) segment->addItem(info(t));
        scene->addChild(segment);
        headless().step();
        return segment;
    }

    Scene* scene = nullptr;
    SegmentClicks clicks;
};

TEST_F(WidgetsTest, SegmentLaysTabsOutLeftToRightWithTheGap) {
    // 1024 wide: u = 0.5, font size 60, gap int(60) / 2 = 30.
    UIViewSegment* segment = makeSegment(Rect(20.7f, 300.2f, 900.9f, 60.5f), {"按日期", "按汉字", "字"});
    EXPECT_EQ(segment->getPosition(), Vec2(20, 300));
    EXPECT_EQ(segment->getContentSize(), Size(900, 60));
    EXPECT_EQ(segment->getTabGap(), 30);
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        UIViewSegmentItem* tab = segment->getItem(i);
        // Measures the title on its own label in the same font and size, so the expected widths do
        // not depend on fixed glyph sizes.
        Label* measure = Label::createWithTTF(tab->getInfo()->getTitle(), "fonts/hkww.ttf", 60);
        const int w = int(measure->getContentSize().width);
        EXPECT_GT(w, 0);
        EXPECT_EQ(tab->getIndex(), i);
        EXPECT_EQ(tab->getFrame(), Rect(float(x), 0, float(w + 10), 60));
        EXPECT_EQ(tab->getLabelTitle()->getString(), tab->getInfo()->getTitle());
        EXPECT_EQ(tab->getLabelTitle()->getDimensions(), Size(float(w + 10), 60));
        // A tab is its text width plus 10, and the next starts 30 further on. With w = 180 the
        // first tab is 190 wide and the second starts at 220.
        x += w + 10 + 30;
    }
    // The gap after the last tab is counted too, and the container is as wide as this sum.
    EXPECT_EQ(segment->getNextX(), x);
    EXPECT_EQ(segment->getScrollView()->getContainer()->getContentSize(), Size(float(x), 60));
    // The first tab is selected without a tap or a call to selectItem.
    EXPECT_EQ(selectedTabs(segment), std::vector<int>{0});
}

TEST_F(WidgetsTest, SingleTabShowsSelected) {
    UIViewSegment* segment = makeSegment(Rect(0, 0, 400, 60), {"识字"});
    EXPECT_EQ(selectedTabs(segment), std::vector<int>{0});
    // Both ends of the range are tried: 3 is past the single tab and -1 is before it.
    segment->selectItem(3);  // out of range: nothing changes
    segment->selectItem(-1);
    EXPECT_EQ(selectedTabs(segment), std::vector<int>{0});
}

TEST_F(WidgetsTest, WideSegmentScrollsAndTapsSelectAndReportEvenTheSelectedTab) {
    const std::vector<std::string> titles = {"识字", "拼音", "数学", "古诗", "儿歌", "画画", "英语"};
    UIViewSegment* segment = makeSegment(Rect(100, 300, 400, 60), titles);
    ScrollView* scroll = segment->getScrollView();
    // Without this the row would have nothing to scroll and the drag below would prove nothing.
    ASSERT_GT(segment->getNextX(), 400) << "the tabs are wider than the row";

    // Tap a visible tab: selected and reported; tap it again: reported again.
    headless().tap(centreOf(segment->getItem(1)));
    EXPECT_EQ(clicks.clicks, std::vector<int>{1});
    EXPECT_EQ(selectedTabs(segment), std::vector<int>{1});
    headless().tap(centreOf(segment->getItem(1)));
    EXPECT_EQ(clicks.clicks, (std::vector<int>{1, 1}));

    // A drag leftwards scrolls the row and, though it ends over a tab, taps nothing.
    std::vector<Vec2> path;
    // 21 points from x = 480 down to 480 - 20 x 18 = 120, at half the height of the row. Both ends
    // are inside the row, which runs from 100 to 500.
    for (int i = 0; i <= 20; ++i) path.push_back(Vec2(480 - i * 18.0f, 330));
    headless().drag(path);
    headless().step(1.0f);  // let the glide come to rest
    EXPECT_LT(scroll->getContentOffset().x, -100);
    // The offset goes negative as the row moves left; minContainerOffset is as far as it may rest,
    // even after a glide.
    EXPECT_GE(scroll->getContentOffset().x, scroll->minContainerOffset().x);
    // Still the two taps from before, so the drag was not taken for a tap.
    EXPECT_EQ(clicks.clicks.size(), 2u);

    // The last tab has come into view and takes a tap; the first is clipped away and does not.
    UIViewSegmentItem* last = segment->getItem(int(titles.size()) - 1);
    const Vec2 lastCentre = centreOf(last);
    // An ASSERT, because the tap below means something only if the drag and glide went far enough
    // to bring the last tab into the row.
    ASSERT_TRUE(scroll->getViewRect().containsPoint(lastCentre));
    headless().tap(lastCentre);
    EXPECT_EQ(clicks.clicks.back(), int(titles.size()) - 1);
    EXPECT_EQ(selectedTabs(segment), std::vector<int>{int(titles.size()) - 1});
    const Vec2 firstCentre = centreOf(segment->getItem(0));
    // The first tab still has a window point, but it is outside the visible row, so the tap there
    // must be ignored though the tab itself is under it.
    ASSERT_FALSE(scroll->getViewRect().containsPoint(firstCentre));
    const size_t before = clicks.clicks.size();
    headless().tap(firstCentre);
    EXPECT_EQ(clicks.clicks.size(), before);
}

TEST_F(WidgetsTest, HiddenSegmentTakesNoTaps) {
    UIViewSegment* segment = makeSegment(Rect(100, 300, 400, 60), {"识字", "拼音"});
    segment->setVisible(false);
    // A hidden segment keeps its layout, so the point is still that of the first tab; only
    // visibility can stop the tap.
    headless().tap(centreOf(segment->getItem(0)));
    EXPECT_TRUE(clicks.clicks.empty());
}

namespace {
// Counts the reports, so that a tap reported twice would be noticed.
struct BackClicks : UIViewPlayTitleBarDelegate {
    int backs = 0;
    void viewPlayTitleBarDidClickBack(UIViewPlayTitleBar*) override { ++backs; }
};
struct RetryClicks : UIViewLoadingAnimateDelegate {
    int retries = 0;
    void viewLoadingAnimateDidClickRetry(UIViewLoadingAnimate*) override { ++retries; }
};
}  // namespace

TEST_F(WidgetsTest, TitleBarStretchesItsBackgroundCentresItsTitleAndReportsBack) {
    // 1024 x 768: u = 0.5, margin 20, font size 60; a bar of winW / 16 = 64.
    UIViewPlayTitleBar* bar = UIViewPlayTitleBar::createWithFrame(Rect(0, 704, 1024, 64));
    BackClicks delegate;
    bar->setDelegate(&delegate);
    bar->getTitleLabel()->setString("应用中心");
    scene->addChild(bar);
    headless().step();

    EXPECT_EQ(bar->getBoundingBox(), Rect(0, 704, 1024, 64));
    EXPECT_EQ(bar->getBackground()->getBoundingBox(), Rect(0, 0, 1024, 64));
    // The title is the bar less a margin on both sides: 1024 - 2 x 20 = 984.
    EXPECT_EQ(bar->getTitleLabel()->getDimensions(), Size(984, 64));
    EXPECT_EQ(bar->getTitleLabel()->getPosition(), Vec2(20, 0));
    ControlButton* back = bar->getBackButton();
    const Rect box = back->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 20);
    EXPECT_FLOAT_EQ(box.size.width, 112 * 0.5f);  // ui/navibar/back.png at u
    // Centred in the bar's height of 64, whatever the height of the picture.
    EXPECT_FLOAT_EQ(box.origin.y, (64 - box.size.height) / 2);

    // The middle of the bar: 704 + 64 / 2 = 736.
    headless().tap(Vec2(512, 736));  // the title: not a button
    EXPECT_EQ(delegate.backs, 0);
    // The box is in the bar's coordinates, so the bar converts the point to the window.
    headless().tap(bar->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
    EXPECT_EQ(delegate.backs, 1);
    EXPECT_TRUE(headless().screenshot(shotPath(headless(), "titlebar.png")));
}

// Adds the loading view to the scene of WidgetsTest and counts its retries. A test that needs
// something below the view has to add that first.
class LoadingViewTest : public WidgetsTest {
protected:
    // As the app center places it: 0.6 W by 0.6 H in the middle of the window.
    UIViewLoadingAnimate* makeView() {
        const Size win = headless().winSize();
        UIViewLoadingAnimate* view = UIViewLoadingAnimate::createWithFrame(
            Rect(win.width * 0.2f, win.height * 0.2f, win.width * 0.6f, win.height * 0.6f));
        view->setDelegate(&retry);
        scene->addChild(view);
        headless().step();
        return view;
    }
    RetryClicks retry;
};

TEST_F(LoadingViewTest, StartsStillThenSpinsThroughItsFramesInALoop) {
    UIViewLoadingAnimate* view = makeView();
    // The paths are numbered from 0, so the 68th ends in 67.
    EXPECT_EQ(view->getFramePaths().size(), 68u);
    EXPECT_EQ(view->getFramePaths().front(), "ui/loadanimate/loading_animate0.png");
    EXPECT_EQ(view->getFramePaths().back(), "ui/loadanimate/loading_animate67.png");
    // Before startAnimating neither the spinner nor the failure parts are shown.
    EXPECT_FALSE(view->getAnimationSprite()->isVisible());
    EXPECT_FALSE(view->getRetryButton()->isVisible());
    EXPECT_FALSE(view->getFailLabel()->isVisible());
    EXPECT_EQ(view->getBackground()->getContentSize(), Size(80, 80));  // int(u * 160)

    view->showBg(true);
    view->startAnimating();
    headless().step();
    Sprite* spinner = view->getAnimationSprite();
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(view->getBackground()->isVisible());
    // The spinner is drawn smaller than its 160 x 160 picture: 0.5 x 0.6 = 0.3, which makes it 48
    // wide.
    EXPECT_FLOAT_EQ(spinner->getScale(), 0.5f * 0.6f);
    EXPECT_EQ(spinner->getPosition(),
              Vec2(view->getContentSize().width / 2, view->getContentSize().height / 2));
    const Rect first = spinner->getTextureRect();
    EXPECT_EQ(first.size, Size(160, 160));
    Texture2D* start = spinner->getTexture();
    // A whole turn takes about 2.8 seconds, some 0.04 for each of the 68 frames, so this stops
    // near the middle, at another picture than the first.
    headless().step(1.4f);  // half a turn
    EXPECT_NE(spinner->getTexture(), start);
    headless().step(1.4f);  // a whole turn: the spinner keeps going
    // An animation that ran once would be over by now and leave no action; one that is still
    // running shows the loop.
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(headless().screenshot(shotPath(headless(), "loading.png")));

    // Stopping hides the backing as well, though it was showBg that showed it, and the action is
    // removed rather than left to run unseen.
    view->stopAnimating();
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(view->getBackground()->isVisible());
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 0u);
}

TEST_F(LoadingViewTest, FailureLookShowsTextAndRetryOverTheLargeBackingUntilLoadingAgain) {
    UIViewLoadingAnimate* view = makeView();
    const Size win = headless().winSize();
    view->showBg(true);
    view->startAnimating();
    // The text is set before the failure look is switched on, while the spinner still runs.
    view->updateFailText("获取列表失败！");
    view->showFail(true);
    headless().step();
    EXPECT_TRUE(view->getRetryButton()->isVisible());
    EXPECT_TRUE(view->getFailLabel()->isVisible());
    // showFail hides the spinner by itself; the test does not call stopAnimating.
    EXPECT_FALSE(view->getAnimationSprite()->isVisible());
    EXPECT_TRUE(view->getBackground()->isVisible());
    EXPECT_EQ(view->getBackground()->getContentSize(), Size(win.width * 0.6f, win.height * 0.6f));
    EXPECT_EQ(view->getBackground()->getPosition(), Vec2(0, 0)) << "centred in a frame of the same size";
    EXPECT_EQ(view->getFailLabel()->getString(), "获取列表失败！");
    EXPECT_TRUE(headless().screenshot(shotPath(headless(), "loading-fail.png")));

    // The retry button answers only in the failure look.
    const Rect box = view->getRetryButton()->getBoundingBox();
    // Taken while the button is visible and used again further down, to tap the same place when
    // the button is hidden.
    const Vec2 retryPoint = view->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    headless().tap(retryPoint);
    EXPECT_EQ(retry.retries, 1);

    // Starting again is enough to leave the failure look: it hides the text and button and makes
    // the backing small again.
    view->startAnimating();
    headless().step();
    EXPECT_FALSE(view->getRetryButton()->isVisible());
    EXPECT_FALSE(view->getFailLabel()->isVisible());
    EXPECT_TRUE(view->getAnimationSprite()->isVisible());
    EXPECT_EQ(view->getBackground()->getContentSize(), Size(80, 80));
    const Size v = view->getContentSize();
    // Centred and cut to whole units: 0.6 x 1024 = 614.4, and (614.4 - 80) / 2 = 267.2 gives 267.
    EXPECT_EQ(view->getBackground()->getPosition(),
              Vec2(float(int((v.width - 80) / 2)), float(int((v.height - 80) / 2))));
    // The count stays at 1, so a hidden retry button does not answer.
    headless().tap(retryPoint);
    EXPECT_EQ(retry.retries, 1);
}

TEST_F(LoadingViewTest, FailureTextIsCutToTheViewWidth) {
    // A view 400 wide at u = 0.5: int(400 - 2 x 8) = 384 fits int(384 / 60) = 6 characters of 60.
    UIViewLoadingAnimate* view = UIViewLoadingAnimate::createWithFrame(Rect(0, 0, 400, 300));
    // The cut counts characters and not their drawn width, so the narrow letters of the last row
    // are cut at six as well. The middle row has four characters and stays whole.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"获取列表失败！请检查网络", "获取列表失败"},
        {"获取失败", "获取失败"},
        {"abcdefghij", "abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        view->updateFailText(c.text);
        EXPECT_EQ(view->getFailLabel()->getString(), c.shown);
    }
}

TEST_F(LoadingViewTest, ViewLetsTouchesThroughToWhatIsBelow) {
    // Must be added before the view, so that the view lies above it. Its area, 300 to 700 by 350
    // to 410, is wholly inside the view's.
    UIViewSegment* segment = makeSegment(Rect(300, 350, 400, 60), {"识字", "拼音"});
    UIViewLoadingAnimate* view = makeView();  // over the segment
    // Goes through the shown and running states first, so that nothing they switched on is left to
    // block the tap afterwards.
    view->showBg(true);
    view->startAnimating();
    view->stopAnimating();
    headless().tap(centreOf(segment->getItem(1)));
    EXPECT_EQ(clicks.clicks, std::vector<int>{1});
}
