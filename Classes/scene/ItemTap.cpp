/*
 * Each touch is judged by two flags, pressed on the item and moved too far, which began resets and
 * ended combines with the tap rule.
 */
#include "Classes/scene/ItemTap.h"

#include <cmath>

#include "Classes/scene/MoreAppTouch.h"
#include "engine/input/TapRule.h"

using namespace engine;

bool ItemTap::began(const Node* item, Touch* touch) {
    m_pressed = false;
    m_moved = false;
    if (!touchLandsOn(item, touch)) return false;
    m_pressed = true;
    // Kept in the item's own space, so an item that scrolls along with the finger shows little
    // travel.
    m_start = item->convertToNodeSpace(touch->getLocation());
    return true;
}

float ItemTap::moved(const Node* item, Touch* touch) {
    if (!touchLandsOn(item, touch)) return -1;
    const Vec2 d = item->convertToNodeSpace(touch->getLocation()) - m_start;
    const float travel = std::sqrt(d.x * d.x + d.y * d.y);
    // Travel is never negative, so a slop of -1 turns even a move of zero length into a drag.
    if (travel > m_slop) m_moved = true;
    return travel;
}

bool ItemTap::ended(const Node* item, Touch* touch) {
    // A drag is no tap, wherever its moves landed.
    const bool tap = m_pressed && !m_moved && isTap(touch) && touchLandsOn(item, touch);
    m_pressed = false;
    return tap;
}
