#include "Classes/GameState.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Classes/GameKeys.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/ObjString.h"
#include "Classes/common/SizeClass.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"

using namespace engine;

int g_gold = 0;
bool g_app_is_no_ad = false;
bool g_app_check_has_finished = false;
int g_navibar_height = 128;
int g_tabbar_height = 128;
int g_adHeight = 0;
Array* arrayGameName = nullptr;
int g_place_level = 0;
int g_arrayGameOkLevel[kGameCount] = {0, 0, 0, 0, 0};
int g_game_ok_level = -1;
int g_game_level = 0;
Array* g_arrayWords = nullptr;
bool g_strict_direction = false;
int g_hint_misses = kDefaultHintMisses;

namespace {
bool s_firstMenuInit = true;
// Stored numbers come from a file anyone can edit: read, they are kept in ranges where the sums
// made with them (a reward added, the next level) cannot overflow. No course and no balance comes
// near these.
constexpr int kMaxStoredGold = 1000000000;
constexpr int kMaxStoredLevel = 1000000;

bool isHintMissesChoice(int misses) {
    return std::find(std::begin(kHintMissesChoices), std::end(kHintMissesChoices), misses) !=
           std::end(kHintMissesChoices);
}
}  // namespace

int navigationBarHeight() {
    // A top bar holds a back button a finger hits on the device, however narrow the window.
    return std::max(
        static_cast<int>(getLayoutUnit() * 128.0),
        static_cast<int>(std::ceil(minimumTargetSize())) + 2 * static_cast<int>(getLayoutUnit() * 8.0));
}

void loadLaunchState() {
    g_tabbar_height = static_cast<int>(getLayoutUnit() * 128.0);
    g_navibar_height = navigationBarHeight();

    UserDefault* store = UserDefault::getInstance();
    g_gold = std::clamp(store->getIntegerForKey(kKeyGold), 0, kMaxStoredGold);
    g_app_is_no_ad = store->getBoolForKey(kKeyNoAd);
    g_strict_direction = store->getBoolForKey(kKeyStrictDirection, false);
    const int misses = store->getIntegerForKey(kKeyHintMisses, kDefaultHintMisses);
    g_hint_misses = isHintMissesChoice(misses) ? misses : kDefaultHintMisses;

    // The stored review flag is read, but the run always counts as past review.
    g_app_check_has_finished = store->getBoolForKey(keyAppCheckHasFinished(getAppVersion()).c_str());
    g_app_check_has_finished = true;
}

void setStrictDirection(bool strict) {
    g_strict_direction = strict;
    UserDefault::getInstance()->setBoolForKey(kKeyStrictDirection, strict);
}

void setHintMisses(int misses) {
    g_hint_misses = isHintMissesChoice(misses) ? misses : kDefaultHintMisses;
    UserDefault::getInstance()->setIntegerForKey(kKeyHintMisses, g_hint_misses);
}

int nextHintMisses(int misses) {
    const auto* at = std::find(std::begin(kHintMissesChoices), std::end(kHintMissesChoices), misses);
    if (at == std::end(kHintMissesChoices) || ++at == std::end(kHintMissesChoices))
        return kHintMissesChoices[0];
    return *at;
}

void loadFirstMenuState(const std::function<void()>& startVersionCheck) {
    UserDefault* store = UserDefault::getInstance();

    g_adHeight = 64;

    if (!arrayGameName) {
        arrayGameName = Array::create();
        arrayGameName->retain();  // for the process life
        arrayGameName->addObject(ObjString::create(kGameNameWriting));
    }

    if (startVersionCheck) startVersionCheck();

    for (int i = 0; i < kGameCount; ++i) {
        const int level = std::clamp(store->getIntegerForKey(keyGuanka(i).c_str()), -1, kMaxStoredLevel);
        g_arrayGameOkLevel[i] = level;
        g_game_ok_level = level;  // ends with the last game's value
    }

    if (!store->getBoolForKey(kKeyNotFirstPlay)) {
        store->setBoolForKey(kKeyNotFirstPlay, true);
        g_game_ok_level = -1;
        for (int& level : g_arrayGameOkLevel) level = -1;
    }

    g_game_level = g_game_ok_level;
    g_app_is_no_ad = store->getBoolForKey(kKeyNoAd);
}

void resetGameState() {
    g_gold = 0;
    g_app_is_no_ad = false;
    g_app_check_has_finished = false;
    g_navibar_height = 128;
    g_tabbar_height = 128;
    g_adHeight = 0;
    if (arrayGameName) arrayGameName->release();
    arrayGameName = nullptr;
    g_place_level = 0;
    std::fill(std::begin(g_arrayGameOkLevel), std::end(g_arrayGameOkLevel), 0);
    g_game_ok_level = -1;
    g_game_level = 0;
    if (g_arrayWords) g_arrayWords->release();
    g_arrayWords = nullptr;
    g_strict_direction = false;
    g_hint_misses = kDefaultHintMisses;
}

bool takeFirstMenuInit() {
    if (!s_firstMenuInit) return false;
    s_firstMenuInit = false;
    return true;
}
