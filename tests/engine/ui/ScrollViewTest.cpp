// Scroll view: dragging, taps reaching children, clamping, gliding, animated offsets, clipping.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/TapRule.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/WidgetFixture.h"
#include "tests/support/RecordingRenderer.h"

using namespace engine;
using engine::widgets_testing::TapProbe;

namespace {

struct ScrollRecorder : ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void scrollViewDidEndScrolling(ScrollView*) override { ++ends; }
    std::vector<Vec2> offsets;
    int ends = 0;
};

class ScrollViewTest : public engine::widgets_testing::WidgetFixture {
protected:
    // A 300 x 200 view at (100, 100) onto content of `content`.
    ScrollView* makeView(const Size& content, ScrollView::Direction direction) {
        Layer* container = Layer::create();
        container->setContentSize(content);
        ScrollView* view = ScrollView::create(Size(300, 200), container);
        view->setPosition(100, 100);
        view->setDirection(direction);
        view->setDelegate(&recorder);
        scene->addChild(view);
        return view;
    }
    ScrollRecorder recorder;
};

TEST_F(ScrollViewTest, DragMovesTheOffsetWithTheFingerAndReportsEachScrollThenTheEnd) {
    ScrollView* view = makeView(Size(300, 1000), ScrollView::Direction::Vertical);
    view->setContentOffset(Vec2(0, -400));
    recorder.offsets.clear();

    // Up 150 and sideways 40: only the vertical part scrolls.
    drag(Vec2(200, 130), Vec2(240, 280));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -250));
    ASSERT_GE(recorder.offsets.size(), 2u);
    for (size_t i = 1; i < recorder.offsets.size(); ++i)
        EXPECT_GT(recorder.offsets[i].y, recorder.offsets[i - 1].y);
    EXPECT_EQ(recorder.offsets.back(), Vec2(0, -250));
    // Held still before lifting: no glide, the scroll ends with the touch.
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isScrolling());

    drag(Vec2(200, 280), Vec2(200, 130));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));
    EXPECT_EQ(recorder.ends, 2);
}

TEST_F(ScrollViewTest, DragsStopAtBothEnds) {
    struct Case {
        const char* name;
        ScrollView::Direction direction;
        Vec2 start, fingerTravel, expected;
    };
    // Content 900 x 1000 in a 300 x 200 view: x in [-600, 0], y in [-800, 0].
    const Case cases[] = {
        {"past the bottom end", ScrollView::Direction::Vertical, Vec2(0, -100), Vec2(0, 400), Vec2(0, 0)},
        {"past the top end", ScrollView::Direction::Vertical, Vec2(0, -700), Vec2(0, -400), Vec2(0, -800)},
        {"past the left end", ScrollView::Direction::Horizontal, Vec2(-100, 0), Vec2(400, 0), Vec2(0, 0)},
        {"past the right end", ScrollView::Direction::Horizontal, Vec2(-500, 0), Vec2(-400, 0),
         Vec2(-600, 0)},
        {"both ways at once", ScrollView::Direction::Both, Vec2(-300, -400), Vec2(-400, 450), Vec2(-600, 0)},
        {"no direction", ScrollView::Direction::None, Vec2(-300, -400), Vec2(-400, 450), Vec2(-300, -400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = makeView(Size(900, 1000), c.direction);
        view->setContentOffset(c.start);
        // Many small moves from the middle of the view, held still before lifting.
        drag(Vec2(250, 200), Vec2(250, 200) + c.fingerTravel, 40);
        EXPECT_EQ(view->getContentOffset(), c.expected);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, OffsetsSetByCodeAreClampedAndReported) {
    struct Case {
        const char* name;
        Size content;
        Vec2 requested, expected;
    };
    const Case cases[] = {
        {"inside the range", Size(900, 1000), Vec2(-250, -300), Vec2(-250, -300)},
        {"above both ends", Size(900, 1000), Vec2(50, 70), Vec2(0, 0)},
        {"below both ends", Size(900, 1000), Vec2(-2000, -2000), Vec2(-600, -800)},
        // The top of a text taller than its box, as text views show it first.
        {"the far end exactly", Size(300, 1000), Vec2(0, 200 - 1000), Vec2(0, -800)},
        {"content smaller than the view stays put", Size(100, 50), Vec2(-30, 40), Vec2(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = makeView(c.content, ScrollView::Direction::Both);
        recorder.offsets.clear();
        view->setContentOffset(c.requested);
        EXPECT_EQ(view->getContentOffset(), c.expected);
        EXPECT_EQ(view->getContainer()->getPosition(), c.expected);
        ASSERT_EQ(recorder.offsets.size(), 1u);
        EXPECT_EQ(recorder.offsets[0], c.expected);
        // Setting the same offset again is still reported (owners count scrolls by code too).
        view->setContentOffset(c.requested);
        EXPECT_EQ(recorder.offsets.size(), 2u);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ATapWithoutMovementReachesTheChildAndScrollsNothing) {
    ScrollView* view = makeView(Size(300, 1000), ScrollView::Direction::Vertical);
    TapProbe* child = TapProbe::create(Size(100, 100));
    child->setPosition(50, 850);
    view->getContainer()->addChild(child);
    view->setContentOffset(Vec2(0, -800));  // child at view-local (50, 50), window (150, 150)
    recorder.offsets.clear();

    tap(Vec2(200, 200));
    EXPECT_EQ(child->taps, 1);
    EXPECT_TRUE(recorder.offsets.empty());
    EXPECT_EQ(recorder.ends, 0);

    // A wobble below the drag threshold is still no scroll (the child, as the app's views do,
    // counts it as a move).
    input()->dispatchTouchBegan(1, Vec2(200, 200));
    input()->dispatchTouchMoved(1, Vec2(203, 204));
    input()->dispatchTouchEnded(1, Vec2(203, 204));
    frames(1);
    EXPECT_TRUE(recorder.offsets.empty());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -800));

    // A drag that starts on the child scrolls, and the child sees a drag, not a tap.
    drag(Vec2(200, 200), Vec2(200, 300));
    EXPECT_EQ(child->taps, 1);
    EXPECT_EQ(child->drags, 2);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -700));
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewOrWhileHiddenOrDisabledAreNotClaimed) {
    ScrollView* view = makeView(Size(300, 1000), ScrollView::Direction::Vertical);
    view->setContentOffset(Vec2(0, -400));
    drag(Vec2(50, 130), Vec2(50, 280));  // left of the view
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));

    view->setTouchEnabled(false);
    drag(Vec2(200, 130), Vec2(200, 280));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));
    view->setTouchEnabled(true);

    view->setVisible(false);
    drag(Vec2(200, 130), Vec2(200, 280));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));
}

TEST_F(ScrollViewTest, AFastReleaseGlidesOnSlowsDownStaysInRangeAndEndsOnce) {
    ScrollView* view = makeView(Size(300, 3000), ScrollView::Direction::Vertical);
    view->setContentOffset(Vec2(0, -2800));
    recorder.offsets.clear();
    // 30 units a frame (1800 a second), lifted at full speed.
    drag(Vec2(200, 120), Vec2(200, 270), 5, 0);
    Vec2 atRelease = view->getContentOffset();
    EXPECT_TRUE(view->isScrolling());
    EXPECT_EQ(recorder.ends, 0);

    float lastStep = 1e9f;
    Vec2 previous = atRelease;
    for (int i = 0; i < 600 && view->isScrolling(); ++i) {
        frames(1);
        float step = view->getContentOffset().y - previous.y;
        EXPECT_GE(step, 0.0f);
        EXPECT_LE(step, lastStep + 1e-3f);  // never speeds up
        lastStep = step;
        previous = view->getContentOffset();
    }
    EXPECT_FALSE(view->isScrolling());
    EXPECT_GT(view->getContentOffset().y, atRelease.y + 100);
    EXPECT_LE(view->getContentOffset().y, 0.0f);
    EXPECT_EQ(recorder.ends, 1);
    frames(10);
    EXPECT_EQ(recorder.ends, 1);

    // A glide into an end stops there.
    view->setContentOffset(Vec2(0, -300));
    drag(Vec2(200, 120), Vec2(200, 270), 5, 0);
    frames(300);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    EXPECT_FALSE(view->isScrolling());
}

TEST_F(ScrollViewTest, AFingerOnGlidingContentStopsItAndTheScrollEndsWithThatTouch) {
    ScrollView* view = makeView(Size(300, 3000), ScrollView::Direction::Vertical);
    view->setContentOffset(Vec2(0, -2800));
    drag(Vec2(200, 120), Vec2(200, 270), 5, 0);
    frames(3);
    ASSERT_TRUE(view->isScrolling());
    input()->dispatchTouchBegan(1, Vec2(200, 200));
    Vec2 held = view->getContentOffset();
    frames(5);
    EXPECT_EQ(view->getContentOffset(), held);
    EXPECT_EQ(recorder.ends, 0);
    input()->dispatchTouchEnded(1, Vec2(200, 200));
    frames(1);
    EXPECT_EQ(recorder.ends, 1);
}

// The tap rule sees a touch that stopped a glide (or an animated scroll) as no tap, whatever the
// list's items count themselves; once the content rests, the same touch is a tap again.
TEST_F(ScrollViewTest, ATouchThatStopsMovingContentIsNoTap) {
    struct Case {
        const char* name;
        int framesAfterFlick;  // -1: an animated offset under way instead of a flick
        bool tap;
    };
    const Case cases[] = {
        {"two frames into a glide", 2, false},
        {"an animated scroll", -1, false},
        {"after the glide has ended", 600, true},
        {"no flick at all", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = makeView(Size(300, 3000), ScrollView::Direction::Vertical);
        view->setContentOffset(Vec2(0, -2800));
        if (c.framesAfterFlick > 0) {
            drag(Vec2(200, 120), Vec2(200, 270), 5, 0);
            frames(c.framesAfterFlick);
        } else if (c.framesAfterFlick < 0) {
            view->setContentOffsetInDuration(Vec2(0, -1000), 1.0f);
            frames(2);
        }
        bool sawTap = false;
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](Touch*) { return true; };
        listener->onTouchEnded = [&sawTap](Touch* t) { sawTap = isTap(t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
        tap(Vec2(200, 200));
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        EXPECT_EQ(sawTap, c.tap);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesOverItsDurationReportingEveryFrameThenTheEnd) {
    ScrollView* view = makeView(Size(900, 1000), ScrollView::Direction::Both);
    recorder.offsets.clear();
    view->setContentOffset(Vec2(-5000, -400), true);  // clamped target
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));  // nothing moves before the next frame
    frames(30);                                       // 0.5 s, longer than the animation
    EXPECT_EQ(view->getContentOffset(), Vec2(-600, -400));
    // About 0.15 s of frames, each one reported, the last at the target.
    EXPECT_GE(recorder.offsets.size(), 8u);
    EXPECT_LE(recorder.offsets.size(), 11u);
    EXPECT_EQ(recorder.offsets.back(), Vec2(-600, -400));
    EXPECT_EQ(recorder.ends, 1);
}

TEST_F(ScrollViewTest, ContentIsDrawnUnderAClipToTheViewsWindowRectangle) {
    auto renderer = std::make_unique<engine::testing::RecordingRenderer>();
    engine::testing::RecordingRenderer* recording = renderer.get();
    director->setRenderer(std::move(renderer));
    ScrollView* view = makeView(Size(300, 1000), ScrollView::Direction::Vertical);
    view->setScale(0.5f);
    view->getContainer()->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 300, 1000));
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 10, 10), 5);  // outside the view
    frames(1);
    ASSERT_EQ(recording->draws.size(), 2u);
    ASSERT_EQ(recording->draws[0].clips.size(), 1u);
    EXPECT_EQ(recording->draws[0].clips[0], view->getViewRect());
    EXPECT_EQ(recording->draws[0].clips[0].size, Size(150, 100));
    EXPECT_TRUE(recording->draws[1].clips.empty());
    EXPECT_TRUE(recording->clips.empty());
}

}  // namespace
