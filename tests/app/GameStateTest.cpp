/*
 * Checks how the game state is filled from the settings store and the window size, and that it
 * belongs to the running app. The usual path is to write keys, call the fixture's restart() to
 * replace the app and its state, then call loadLaunchState() and, where levels matter,
 * loadFirstMenuState(). That order counts: after a restart the state holds defaults, and stored
 * values show only once the loads have run. One test nests several apps to follow which state
 * gameState() returns as they come and go.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>

#include "Classes/AppDelegate.h"
#include "Classes/GameKeys.h"
#include "Classes/GameState.h"
#include "Classes/common/ObjString.h"
#include "tests/app/GameStateFixture.h"

using engine::Director;
using engine::Size;
using engine::UserDefault;

namespace {

using GameStateTest = GameStateFixture;

// The fraction is dropped: 1031 / 16 is 64.44 and gives 64, the same as 1024. The height stays at
// 600 throughout and plays no part.
TEST_F(GameStateTest, BarHeightsAreOneSixteenthOfTheWidth) {
    const std::pair<float, int> cases[] = {{1536, 96}, {800, 50}, {2048, 128}, {1024, 64}, {1031, 64}};
    for (const auto& [width, height] : cases) {
        SCOPED_TRACE(width);
        Director::getInstance()->setWinSize(Size(width, 600));
        loadLaunchState();
        EXPECT_EQ(gameState().navibar_height, height);
        EXPECT_EQ(gameState().tabbar_height, height);
    }
}

TEST_F(GameStateTest, LaunchReadsBalanceAndAdFlagAndForcesReviewFlag) {
    UserDefault::getInstance()->setIntegerForKey("key_gold", 35);
    UserDefault::getInstance()->setBoolForKey("key_noad", true);
    // The keys are written before the restart, so the values read afterwards can come only from
    // the store and not from the old app's state.
    restart();
    loadLaunchState();
    EXPECT_EQ(gameState().gold, 35);
    EXPECT_TRUE(gameState().app_is_no_ad);
    EXPECT_TRUE(gameState().app_check_has_finished);  // "key_app_check_has_finished_2.0" was never written
    // The flag is true in memory, yet loading it leaves no key behind in the store.
    EXPECT_FALSE(UserDefault::getInstance()->hasKey("key_app_check_has_finished_2.0"));
}

TEST_F(GameStateTest, TheStrokeSettingsSurviveARestartAndReadOffAndThreeFromAFileWithoutThem) {
    // A settings file of an earlier version: other settings, none of these two.
    {
        // The inner block closes the stream, so the whole file is on disk before restart() reads
        // it.
        std::ofstream file(storePath);
        file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                "<key>key_gold</key><integer>12</integer></dict></plist>\n";
    }
    restart();
    loadLaunchState();
    EXPECT_EQ(gameState().gold, 12);
    EXPECT_FALSE(gameState().strict_direction);
    EXPECT_EQ(gameState().hint_misses, 3);

    const struct {
        bool strict;
        int misses;
    } cases[] = {{true, 0}, {false, 2}, {true, 5}, {false, 3}};
    // The pair {true, 0} shows that a stored 0 is kept as a choice and not taken for a missing
    // value, which would read as 3. The last pair goes back to the defaults, showing that they too
    // can be stored over other values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.misses);
        setStrictDirection(c.strict);
        setHintMisses(c.misses);
        restart();
        // Right after the restart the state is at its default even when true was stored; the
        // stored value arrives with loadLaunchState().
        EXPECT_FALSE(gameState().strict_direction);
        loadLaunchState();
        EXPECT_EQ(gameState().strict_direction, c.strict);
        EXPECT_EQ(gameState().hint_misses, c.misses);
        EXPECT_EQ(gameState().gold, 12) << "the other settings stay";
    }

    // A number that is no choice (an edited file) reads as the default.
    for (int stored : {1, 4, -3, 1000}) {
        SCOPED_TRACE(stored);
        // The number goes straight into the store, past setHintMisses(). The choices are 0, 2, 3
        // and 5, so 1 and 4 must be refused although they lie between valid ones; a plain range
        // check would let them through.
        UserDefault::getInstance()->setIntegerForKey(kKeyHintMisses, stored);
        restart();
        loadLaunchState();
        EXPECT_EQ(gameState().hint_misses, 3);
    }
}

// The choices form a ring, with 5 leading back to 0. A number outside the ring, such as 4, also
// goes to 0, so stepping always lands on a choice here.
TEST_F(GameStateTest, TheHintSettingStepsThroughOffTwoThreeFive) {
    const std::pair<int, int> steps[] = {{3, 5}, {5, 0}, {0, 2}, {2, 3}, {4, 0}};
    for (const auto& [from, to] : steps) EXPECT_EQ(nextHintMisses(from), to) << from;
}

TEST_F(GameStateTest, FirstStartOnACleanStore) {
    loadLaunchState();
    loadFirstMenuState({});
    EXPECT_EQ(gameState().gold, 0);
    EXPECT_FALSE(gameState().app_is_no_ad);
    // On a first start each level is -1, while a later start gives 0 to a game with nothing
    // stored. The two cases must stay distinct.
    for (int level : gameState().arrayGameOkLevel) EXPECT_EQ(level, -1);
    EXPECT_EQ(gameState().game_ok_level, -1);
    EXPECT_EQ(gameState().game_level, -1);
    EXPECT_EQ(gameState().adHeight, 64);
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey("key_not_first_play"));
    // The assertions end the test before a null list or a missing element could be used.
    ASSERT_NE(gameState().arrayGameName, nullptr);
    ASSERT_EQ(gameState().arrayGameName->count(), 1u);
    EXPECT_EQ(gameState().arrayGameName->at<ObjString>(0)->getString(), "学汉字");
}

TEST_F(GameStateTest, SecondStartAfterOpeningCharacterSeven) {
    loadLaunchState();
    // This first load also sets "key_not_first_play", so the load after the restart below counts
    // as a later start.
    loadFirstMenuState({});
    // The lesson records the level it opens for the current game (index 6 = character 7).
    UserDefault::getInstance()->setIntegerForKey(keyGuanka(gameState().place_level).c_str(), 6);

    restart();
    loadLaunchState();
    loadFirstMenuState({});
    EXPECT_EQ(gameState().arrayGameOkLevel[0], 6);
    // Nothing was stored for the other games, and as this is no longer a first start they read 0
    // and not -1.
    for (int i = 1; i < kGameCount; ++i) EXPECT_EQ(gameState().arrayGameOkLevel[i], 0) << i;
    EXPECT_EQ(gameState().game_ok_level, 0);  // the last game's value
    EXPECT_EQ(gameState().game_level, 0);
}

// A hand-edited settings file: sums made with these values (the next level, a reward) overflowed.
TEST_F(GameStateTest, StoredNumbersOutsideTheirRangesAreClampedWhereRead) {
    // Gold is held to 0..1000000000 and a level to -1..1000000. So -5 becomes 0 as gold but -1 as
    // a level, and 42 passes through both unchanged.
    const struct {
        int stored;
        int gold;
        int level;
    } cases[] = {
        {INT_MAX, 1000000000, 1000000},
        {INT_MIN, 0, -1},
        {-5, 0, -1},
        {42, 42, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        UserDefault::getInstance()->setIntegerForKey("key_gold", c.stored);
        UserDefault::getInstance()->setIntegerForKey(keyGuanka(0).c_str(), c.stored);
        // Marks the store as past its first start, so that the stored level is read and not
        // replaced by the -1 of a new player.
        UserDefault::getInstance()->setBoolForKey("key_not_first_play", true);
        restart();
        loadLaunchState();
        loadFirstMenuState({});
        EXPECT_EQ(gameState().gold, c.gold);
        EXPECT_EQ(gameState().arrayGameOkLevel[0], c.level);
    }
}

TEST_F(GameStateTest, VersionCheckStartsAfterTheGameListBeforeProgress) {
    UserDefault::getInstance()->setBoolForKey("key_not_first_play", true);
    UserDefault::getInstance()->setIntegerForKey("key_guanka_0", 3);
    int calls = 0;
    // The callback runs inside loadFirstMenuState(), so it sees the state half filled: the game
    // list and ad height are there, but the level is still 0 and becomes 3 only after the callback
    // returns.
    loadFirstMenuState([&] {
        ++calls;
        // A failed ASSERT leaves only the lambda, not the test, so the checks after the load still
        // run.
        ASSERT_NE(gameState().arrayGameName, nullptr);
        EXPECT_EQ(gameState().adHeight, 64);
        EXPECT_EQ(gameState().arrayGameOkLevel[0], 0);  // not read yet
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gameState().arrayGameOkLevel[0], 3);
}

// The call uses up the flag it reports: true once, then false until a new app is made.
TEST_F(GameStateTest, FirstMenuInitialisationHappensOncePerApp) {
    EXPECT_TRUE(takeFirstMenuInit());
    EXPECT_FALSE(takeFirstMenuInit());
    restart();
    EXPECT_TRUE(takeFirstMenuInit()) << "a new app has its first menu to come";
    EXPECT_FALSE(takeFirstMenuInit());
}

// The state is the running app's: a new app starts from the defaults whatever the last one holds,
// and when it ends the one made before it runs on with its own state.
TEST_F(GameStateTest, EachAppHasItsOwnStateAndTheLastMadeRuns) {
    gameState().gold = 40;
    gameState().game_level = 7;
    gameState().arrayWords = engine::Array::create();
    // The address identifies the first app's state, so the end of the test can tell that the very
    // same object is back and not a copy with equal values.
    GameState* first = &gameState();
    {
        AppDelegate second;
        EXPECT_EQ(AppDelegate::running(), &second);
        EXPECT_NE(&gameState(), first);
        EXPECT_EQ(gameState().gold, 0);
        EXPECT_EQ(gameState().game_level, 0);
        EXPECT_EQ(gameState().game_ok_level, -1);
        EXPECT_EQ(gameState().hint_misses, kDefaultHintMisses);
        EXPECT_EQ(gameState().arrayWords, nullptr);
        // Written to the second app's state only; the first must still hold 40 when this one ends.
        gameState().gold = 5;
        {
            // One that ends out of turn leaves the others' order as it was.
            auto third = std::make_unique<AppDelegate>();
            AppDelegate fourth;
            // The third app ends while the fourth, made after it, is running, so the running app
            // must not change.
            third.reset();
            EXPECT_EQ(AppDelegate::running(), &fourth);
        }
        // When the fourth ends, the turn passes over the third, already gone, to the second.
        EXPECT_EQ(AppDelegate::running(), &second);
        EXPECT_EQ(gameState().gold, 5);
    }
    EXPECT_EQ(&gameState(), first);
    EXPECT_EQ(gameState().gold, 40);
    EXPECT_EQ(gameState().game_level, 7);
}

// Key names are built from their arguments alone, so this test needs no app or store and does
// without the fixture. The names must stay as they are, since values already stored are found by
// them.
TEST(GameKeys, PlaceholdersFilledIn) {
    EXPECT_EQ(keyGuanka(0), "key_guanka_0");
    EXPECT_EQ(keyGuanka(4), "key_guanka_4");
    EXPECT_EQ(keyRunCountVersion("2.0"), "key_run_count_version_2.0");
    EXPECT_EQ(keyAppCheckHasFinished("2.0"), "key_app_check_has_finished_2.0");
}

}  // namespace
