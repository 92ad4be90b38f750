#pragma once
// Tells a tap from a drag for the app center's items, which sit on scrolling lists and pages.

#include "engine/base/Types.h"

namespace engine {
class Node;
class Touch;
}  // namespace engine

// A tap begins on the item where it shows (touchLandsOn), travels no farther than `slop` points
// from where it began while on the item, and ends on it within the tap rule. A move off the item
// does not count; with kAnyMove every move on the item makes the touch a drag.
class ItemTap {
public:
    static constexpr float kAnyMove = -1.0f;

    explicit ItemTap(float slop) : m_slop(slop) {}

    // Claims the touch when it begins on the item.
    bool began(const engine::Node* item, engine::Touch* touch);
    // The travel from where the touch began, in the item's space; negative for a move off the item.
    float moved(const engine::Node* item, engine::Touch* touch);
    // True when the touch ends as a tap on the item; the touch is over either way.
    bool ended(const engine::Node* item, engine::Touch* touch);
    void cancelled() { m_pressed = false; }

private:
    float m_slop;
    bool m_pressed = false;
    bool m_moved = false;
    engine::Vec2 m_start;
};
