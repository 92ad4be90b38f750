#include "Classes/GameState.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Classes/AppDelegate.h"
#include "Classes/GameKeys.h"
#include "Classes/common/HostBridge.h"
#include "Classes/common/ObjString.h"
#include "Classes/common/SizeClass.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {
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
    gameState().tabbar_height = static_cast<int>(getLayoutUnit() * 128.0);
    gameState().navibar_height = navigationBarHeight();

    UserDefault* store = UserDefault::getInstance();
    gameState().gold = std::clamp(store->getIntegerForKey(kKeyGold), 0, kMaxStoredGold);
    gameState().app_is_no_ad = store->getBoolForKey(kKeyNoAd);
    gameState().strict_direction = store->getBoolForKey(kKeyStrictDirection, false);
    const int misses = store->getIntegerForKey(kKeyHintMisses, kDefaultHintMisses);
    gameState().hint_misses = isHintMissesChoice(misses) ? misses : kDefaultHintMisses;

    // The stored review flag is read, but the run always counts as past review.
    gameState().app_check_has_finished =
        store->getBoolForKey(keyAppCheckHasFinished(getAppVersion()).c_str());
    gameState().app_check_has_finished = true;
}

void setStrictDirection(bool strict) {
    gameState().strict_direction = strict;
    UserDefault::getInstance()->setBoolForKey(kKeyStrictDirection, strict);
}

void setHintMisses(int misses) {
    gameState().hint_misses = isHintMissesChoice(misses) ? misses : kDefaultHintMisses;
    UserDefault::getInstance()->setIntegerForKey(kKeyHintMisses, gameState().hint_misses);
}

int nextHintMisses(int misses) {
    const auto* at = std::find(std::begin(kHintMissesChoices), std::end(kHintMissesChoices), misses);
    if (at == std::end(kHintMissesChoices) || ++at == std::end(kHintMissesChoices))
        return kHintMissesChoices[0];
    return *at;
}

void loadFirstMenuState(const std::function<void()>& startVersionCheck) {
    UserDefault* store = UserDefault::getInstance();

    gameState().adHeight = 64;

    if (!gameState().arrayGameName) {
        gameState().arrayGameName = Array::create();  // for the app's life
        gameState().arrayGameName->addObject(ObjString::create(kGameNameWriting));
    }

    if (startVersionCheck) startVersionCheck();

    for (int i = 0; i < kGameCount; ++i) {
        const int level = std::clamp(store->getIntegerForKey(keyGuanka(i).c_str()), -1, kMaxStoredLevel);
        gameState().arrayGameOkLevel[i] = level;
        gameState().game_ok_level = level;  // ends with the last game's value
    }

    if (!store->getBoolForKey(kKeyNotFirstPlay)) {
        store->setBoolForKey(kKeyNotFirstPlay, true);
        gameState().game_ok_level = -1;
        for (int& level : gameState().arrayGameOkLevel) level = -1;
    }

    gameState().game_level = gameState().game_ok_level;
    gameState().app_is_no_ad = store->getBoolForKey(kKeyNoAd);
}

bool takeFirstMenuInit() {
    GameState& state = gameState();
    if (!state.firstMenuInitToCome) return false;
    state.firstMenuInitToCome = false;
    return true;
}

GameState& gameState() {
    return runningApp().getGameState();
}
