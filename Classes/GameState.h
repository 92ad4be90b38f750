#pragma once
// Process-wide game state shared by every screen. Plain globals, main thread only, never reset
// during a run; what must survive a restart goes to the key-value store (GameKeys.h) when it changes.

#include <functional>

#include "engine/base/Array.h"

constexpr int kGameCount = 5;  // progress slots in g_arrayGameOkLevel (game indices 0..4)

extern int g_gold;                          // star balance ("key_gold")
extern bool g_app_is_no_ad;                 // ads switched off ("key_noad")
extern bool g_app_check_has_finished;       // review flag; true from launch on
extern int g_navibar_height;                // top bar height, winW / 16 at launch (128 before)
extern int g_tabbar_height;                 // bottom tab bar height, winW / 16 at launch (128 before)
extern int g_adHeight;                      // height kept free at the bottom for the banner
extern engine::Array* arrayGameName;        // ObjString names of the games; created at the first menu
extern int g_place_level;                   // index into arrayGameName of the current game (stays 0)
extern int g_arrayGameOkLevel[kGameCount];  // per game: level last opened, -1 when none yet
extern int g_game_ok_level;                 // progress of the current game
extern int g_game_level;                    // level (character) being played, 0-based
extern engine::Array* g_arrayWords;         // the course: PicInfo characters in level order
extern bool g_strict_direction;             // strokes judged in their direction ("key_strict_direction")
extern int g_hint_misses;  // misses of one stroke before its hint, 0 never ("key_hint_misses")

// The parent's choices of misses before the hint, in the order the settings row steps through.
constexpr int kHintMissesChoices[] = {0, 2, 3, 5};
constexpr int kDefaultHintMisses = 3;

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

// Every global above back to its value at load, as a new process finds them (the game list and
// the course released). The first-menu flag below is left alone: that work is once per process.
// For tests that start the app again in the same process.
void resetGameState();

// The process-wide "first menu initialisation still to come" flag: true at load; the menu tests and
// clears it with this call (returns true once per process).
bool takeFirstMenuInit();
