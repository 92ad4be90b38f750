#pragma once
// Tells a tap from a drag for a picture in one of the records browser's scrolling lists.

#include "engine/base/Types.h"

namespace engine {
class Node;
class Touch;
}  // namespace engine

// True when `worldPoint` is inside `node`'s own rectangle and inside the view of every scroll
// view that holds it (a view scrolled out of sight takes no touches).
bool isTouchOnVisibleView(const engine::Node* node, const engine::Vec2& worldPoint);

// A tap begins on the view where it shows, never moves while on it (any move there is a drag of
// the list) and ends on it within the tap rule's slop.
class ListTap {
public:
    // Claims the touch when it begins on the visible view.
    bool began(const engine::Node* view, engine::Touch* touch);
    void moved(const engine::Node* view, engine::Touch* touch);
    // True when the touch ends as a tap on the view.
    bool ended(const engine::Node* view, engine::Touch* touch) const;

private:
    bool m_moved = false;
};
