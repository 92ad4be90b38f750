#pragma once
// Every key the app keeps in the persisted key-value store. No code uses a key that is not here.
// A key never written reads as its type's default (0, false, 0.0).

#include <string>

// int: the star balance (gold); written whenever the balance changes.
constexpr const char* kKeyGold = "key_gold";
// bool: ads switched off (app_is_no_ad).
constexpr const char* kKeyNoAd = "key_noad";
// int, "key_guanka_%d" with the game index 0..4: the level index last opened in that game.
constexpr const char* kKeyGuankaFormat = "key_guanka_%d";
// bool: the app was started before.
constexpr const char* kKeyNotFirstPlay = "key_not_first_play";
// bool: the user accepted a rating prompt; no further prompt is shown.
constexpr const char* kKeyComment = "key_comment";
// string "YYYY-MM-DD": the local day the rating prompt was last put off ("下次!", or the parental
// gate refused); it is not shown again that day.
constexpr const char* kKeyCommentLaterDay = "key_comment_later_day";
// bool: strokes must be written in their own direction (a parent's setting; false = not judged).
constexpr const char* kKeyStrictDirection = "key_strict_direction";
// int: rejected attempts at one stroke in a row before its demonstration is played as a hint;
// 0 = never (a parent's setting). Missing: kDefaultHintMisses.
constexpr const char* kKeyHintMisses = "key_hint_misses";
// float: rectangle of the handwriting inside saved record pictures.
constexpr const char* kKeyHistoryDisplayX = "key_history_display_x";
constexpr const char* kKeyHistoryDisplayY = "key_history_display_y";
constexpr const char* kKeyHistoryDisplayW = "key_history_display_w";
constexpr const char* kKeyHistoryDisplayH = "key_history_display_h";
// int: number of version checks started (one per run).
constexpr const char* kKeyRunCount = "key_run_count";
// int, "key_run_count_version_%s" with the app version: version checks started with this version.
constexpr const char* kKeyRunCountVersionFormat = "key_run_count_version_%s";
// bool, "key_app_check_has_finished_%s" with the app version: this version's review period is over.
constexpr const char* kKeyAppCheckHasFinishedFormat = "key_app_check_has_finished_%s";

// The placeholder keys filled in.
std::string keyGuanka(int game);
std::string keyRunCountVersion(const std::string& appVersion);
std::string keyAppCheckHasFinished(const std::string& appVersion);
