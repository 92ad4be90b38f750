/*
 * Decides whether a touch counts as a tap, using a width-scaled travel limit.
 */
#include "engine/input/TapRule.h"

#include "engine/input/Touch.h"
#include "engine/scene/Director.h"

namespace engine {

float tapSlop() {
    Director* director = Director::getInstanceIfExists();
    const float width = director ? director->getWinSize().width : 2048;
    // A 1024-wide window gives 6; a zero width falls back to 12.
    return kTapSlop * (width > 0 ? width : 2048) / 2048;
}

bool isTap(const Touch* touch) {
    return touch && !touch->hasStoppedMotion() && touch->getTravel() <= tapSlop();
}

}  // namespace engine
