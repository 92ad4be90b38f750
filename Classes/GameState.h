#pragma once
// The game state shared by every screen, and what launch and the first menu read into it.

#include <functional>

#include "engine/base/Array.h"
#include "engine/base/Ref.h"

constexpr int kGameCount = 5;  // progress slots in arrayGameOkLevel (game indices 0..4)
// The parent's choices of misses before the hint, in the order the settings row steps through.
constexpr int kHintMissesChoices[] = {0, 2, 3, 5};
constexpr int kDefaultHintMisses = 3;

// The game state every screen shares, one value owned by the app (AppDelegate) and reached through
// gameState(). Main thread only; a new app starts from these defaults. What must survive a restart
// goes to the key-value store (GameKeys.h) when it changes. The fields keep the names the app's
// design gives the state, without the g_ of the globals they once were.
struct GameState {
    int gold = 0;                                 // star balance ("key_gold")
    bool app_is_no_ad = false;                    // ads switched off ("key_noad")
    bool app_check_has_finished = false;          // review flag; true from launch on
    int navibar_height = 128;                     // top bar height, winW / 16 at launch
    int tabbar_height = 128;                      // bottom tab bar height, winW / 16 at launch
    int adHeight = 0;                             // height kept free at the bottom for the banner
    engine::RefPtr<engine::Array> arrayGameName;  // ObjString names of the games; made at the first menu
    int place_level = 0;                          // index into arrayGameName of the current game (stays 0)
    int arrayGameOkLevel[kGameCount] = {};        // per game: level last opened, -1 when none yet
    int game_ok_level = -1;                       // progress of the current game
    int game_level = 0;                           // level (character) being played, 0-based
    engine::RefPtr<engine::Array> arrayWords;     // the course: PicInfo characters in level order
    bool strict_direction = false;  // strokes judged in their direction ("key_strict_direction")
    // Misses of one stroke before its hint, 0 never ("key_hint_misses").
    int hint_misses = kDefaultHintMisses;
    int app_run_count = 0;            // version checks counted ("key_run_count"), this one included
    int app_run_count_version = 0;    // the same for this version
    bool firstMenuInitToCome = true;  // the first main-menu initialisation of the app is still to come
};

// The game state of the app running now (runningApp(): the one made last of those alive, or the
// stand-in when there is none).
GameState& gameState();

// The name of the one game the app offers: the character-writing course.
constexpr const char* kGameNameWriting = "学汉字";

// Launch: bar heights from the window width, balance and ad flag from the store, the parent's
// stroke settings, and the review flag (read, then forced true for the run).
void loadLaunchState();
// The top bar's height for the running window: u * 128, but never too low for a back button a
// finger hits on the device (SizeClass.h).
int navigationBarHeight();

// The parent's stroke settings, changed and stored at once. A misses value that is not one of
// kHintMissesChoices is taken as kDefaultHintMisses.
void setStrictDirection(bool strict);
void setHintMisses(int misses);
// The choice after `misses` in kHintMissesChoices, back to the first after the last.
int nextHintMisses(int misses);

// The first main-menu initialisation of a run: banner height, the game list, progress per game
// (all -1 on the very first start, which marks "key_not_first_play"), the current level, and the
// ad flag again. `startVersionCheck` runs at its place in that order (after the game list, before
// the progress is read); it may be empty.
void loadFirstMenuState(const std::function<void()>& startVersionCheck);

// The app's "first menu initialisation still to come" flag: true in a new app; the menu tests and
// clears it with this call (returns true once per app).
bool takeFirstMenuInit();
