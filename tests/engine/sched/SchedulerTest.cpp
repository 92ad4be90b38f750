/*
 * Drives a scheduler by hand and checks when timers fire, what their callbacks may change,
 * pausing, update priority and functions posted from another thread. Time passes only through the
 * dt given to update(), so the timer results do not depend on the machine's speed. A timer is
 * identified by its key together with its target, and the target is only an address here.
 * Callbacks capture locals by reference, so those locals have to live until the last update() that
 * can call them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/sched/Scheduler.h"

namespace engine {
namespace {

// The scheduler alone: targets are plain addresses.
class SchedulerTimers : public ::testing::Test {
protected:
    void run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) scheduler.update(dt);
    }
    Scheduler scheduler;
    int target = 0;
};

TEST_F(SchedulerTimers, FiringTimesFollowDelayIntervalAndRepeat) {
    struct Case {
        const char* what;
        float interval, delay;
        unsigned int repeat;
        std::vector<int> expectedFrames;  // 1-based frames that fire, of 12 frames of 0.1 s
    };
    // The repeat count is for firings after the first. With delay 0.5, interval 0.2 and repeat 2,
    // the timer fires at 0.5, 0.7 and 0.9 s, which are frames 5, 7 and 9.
    const Case cases[] = {
        {"one-shot after 0.3 s", 0, 0.3f, 0, {3}},
        {"one-shot with no delay fires on the next frame", 0, 0, 0, {1}},
        {"every 0.4 s, first after one interval", 0.4f, 0, Scheduler::kRepeatForever, {4, 8, 12}},
        {"every frame", 0, 0, Scheduler::kRepeatForever, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"delay then two repeats", 0.2f, 0.5f, 2, {5, 7, 9}},
        // Shorter than a frame: still at most once per frame.
        {"interval below a frame",
         0.005f,
         0,
         Scheduler::kRepeatForever,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A scheduler of its own for each row, so that endless timers of earlier rows cannot fire
        // into this one.
        Scheduler s;
        std::vector<int> fired;
        int frame = 0;
        s.schedule([&](float) { fired.push_back(frame); }, &target, c.interval, c.repeat, c.delay, false,
                   "t");
        // The loop counts in the outer `frame`, which the callback reads by reference; a variable
        // local to the loop would leave it recording 0.
        for (frame = 1; frame <= 12; ++frame) s.update(0.1f);
        EXPECT_EQ(fired, c.expectedFrames);
    }
}

TEST_F(SchedulerTimers, SixtyFramesOfASixtiethFireAOneSecondTimerOnTheSixtiethFrame) {
    int frame = 0, firedAt = 0;
    scheduler.scheduleOnce([&](float) { firedAt = frame; }, &target, 1.0f, "once");
    // Sixty float steps of 1/60 need not add up to exactly 1, so the timer has to tolerate the
    // rounding. The 61st frame is there to expose a firing that comes one frame late.
    for (frame = 1; frame <= 61; ++frame) scheduler.update(1.0f / 60.0f);
    EXPECT_EQ(firedAt, 60);
}

TEST_F(SchedulerTimers, RearmingAPendingOneShotRestartsItsDelay) {
    int fired = 0;
    scheduler.scheduleOnce([&](float) { ++fired; }, &target, 3.0f, "hint");
    run(20, 0.1f);  // 2 s
    // The same key and target replace both the function and the elapsed time. The new 3 s end at 5
    // s overall, so nothing has fired at 4 s, and a final count of 10 rather than 11 shows that
    // the first function never ran.
    scheduler.scheduleOnce([&](float) { fired += 10; }, &target, 3.0f, "hint");
    run(20, 0.1f);  // 4 s after the first arming: the first arming no longer counts
    EXPECT_EQ(fired, 0);
    run(10, 0.1f);
    EXPECT_EQ(fired, 10);
    EXPECT_FALSE(scheduler.isScheduled("hint", &target));
}

TEST_F(SchedulerTimers, OneShotCanRearmItselfFromItsOwnCallback) {
    int fired = 0;
    // Held in a named std::function so that the callback can pass itself on. Rearming happens
    // under the key that is just firing, so finishing the old one-shot must not delete the new
    // one.
    std::function<void(float)> again = [&](float) {
        ++fired;
        if (fired < 3) scheduler.scheduleOnce(again, &target, 0.2f, "again");
    };
    scheduler.scheduleOnce(again, &target, 0.2f, "again");
    run(10, 0.1f);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(scheduler.isScheduled("again", &target));
}

TEST_F(SchedulerTimers, TimerCanUnscheduleItselfAndOthersFromItsCallback) {
    int selfCount = 0, otherCount = 0;
    // Changes the timer list while update() is going through it: removing the running timer must
    // not upset the pass, and a removed later timer must be skipped in the same frame.
    scheduler.schedule(
        [&](float) {
            ++selfCount;
            scheduler.unschedule("self", &target);
            scheduler.unschedule("other", &target);
        },
        &target, 0.0f, false, "self");
    scheduler.schedule([&](float) { ++otherCount; }, &target, 0.0f, false, "other");
    run(5, 0.1f);
    EXPECT_EQ(selfCount, 1);
    EXPECT_EQ(otherCount, 0);  // later in the same frame: already gone
    EXPECT_FALSE(scheduler.isScheduled("self", &target));
}

TEST_F(SchedulerTimers, TimerScheduledInsideACallbackStartsCountingNextFrame) {
    std::vector<float> lateDts;
    scheduler.scheduleOnce(
        [&](float) {
            scheduler.schedule([&](float dt) { lateDts.push_back(dt); }, &target, 0.0f, false, "late");
        },
        &target, 0.0f, "first");
    scheduler.update(0.5f);
    EXPECT_TRUE(lateDts.empty());
    scheduler.update(0.1f);
    ASSERT_EQ(lateDts.size(), 1u);
    // The 0.5 s frame in which the timer was created is not charged to it; its first dt is the
    // next frame's 0.1 alone.
    EXPECT_FLOAT_EQ(lateDts[0], 0.1f);
}

TEST_F(SchedulerTimers, PausedTargetKeepsItsTimersAndItsTime) {
    int fired = 0;
    scheduler.scheduleOnce([&](float) { ++fired; }, &target, 0.5f, "t");
    run(3, 0.1f);
    scheduler.pauseTarget(&target);
    EXPECT_TRUE(scheduler.isTargetPaused(&target));
    // A full second passes while paused and counts for nothing. The 0.3 s from before are kept, so
    // the timer needs two more frames after resuming: 0.4 s, then 0.5 s.
    run(10, 0.1f);
    EXPECT_EQ(fired, 0);
    scheduler.resumeTarget(&target);
    run(1, 0.1f);
    EXPECT_EQ(fired, 0);
    run(1, 0.1f);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTimers, UpdatesRunByPriorityBeforeTimers) {
    std::string order;
    int a = 0, b = 0;
    // Scheduled first on purpose, yet it runs last: per-frame updates go before timers, and among
    // them -5 goes before 5.
    scheduler.schedule([&](float) { order += "T"; }, &target, 0.0f, false, "timer");
    scheduler.scheduleUpdate(&a, 5, false, [&](float) { order += "a"; });
    scheduler.scheduleUpdate(&b, -5, false, [&](float) { order += "b"; });
    scheduler.update(0.1f);
    EXPECT_EQ(order, "baT");
    scheduler.unscheduleUpdate(&b);
    scheduler.update(0.1f);
    EXPECT_EQ(order, "baTaT");
}

TEST_F(SchedulerTimers, UnscheduleAllForTargetLeavesOtherTargetsAlone) {
    int other = 0, mine = 0, theirs = 0;
    scheduler.schedule([&](float) { ++mine; }, &target, 0.0f, false, "t");
    scheduler.scheduleUpdate(&target, 0, false, [&](float) { ++mine; });
    // Uses the same key "t" as the first timer, so the removal has to go by target and not by key.
    scheduler.schedule([&](float) { ++theirs; }, &other, 0.0f, false, "t");
    scheduler.unscheduleAllForTarget(&target);
    scheduler.update(0.1f);
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(theirs, 1);
}

TEST_F(SchedulerTimers, FunctionsPostedFromAnotherThreadRunOnTheNextUpdateInOrder) {
    std::vector<int> seen;  // touched only by the thread that calls update()
    constexpr int kCount = 1000;
    std::atomic<bool> done{false};
    // The worker posts while the main thread keeps updating, so posting and draining overlap. Each
    // function copies its own `i`, and the order check at the end detects lost, doubled or swapped
    // entries.
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i)
            scheduler.performFunctionInMainThread([&seen, i] { seen.push_back(i); });
        done = true;
    });
    while (!done) scheduler.update(0.016f);
    worker.join();
    // The last functions may be posted after the loop's final update() and before it sees `done`;
    // one more update after the join collects them.
    scheduler.update(0.016f);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(seen[i], i);
}

TEST_F(SchedulerTimers, FunctionPostedWhileTheQueueRunsWaitsForTheNextUpdate) {
    int runs = 0;
    // If update() went on until the queue was empty, the inner function would run in the same call
    // and `runs` would already be 2 after the first update.
    scheduler.performFunctionInMainThread([&] {
        ++runs;
        scheduler.performFunctionInMainThread([&] { ++runs; });
    });
    scheduler.update(0.016f);
    EXPECT_EQ(runs, 1);
    scheduler.update(0.016f);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace engine
