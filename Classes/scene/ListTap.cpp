/*
 * Decides whether a touch on a picture inside scrolling lists was a tap, testing visibility again
 * at each stage. No press is remembered, so the caller must pass to ended only touches that began
 * accepted.
 */
#include "Classes/scene/ListTap.h"

#include "engine/input/TapRule.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

bool isTouchOnVisibleView(const Node* node, const Vec2& worldPoint) {
    const Vec2 local = node->convertToNodeSpace(worldPoint);
    if (!Rect(0, 0, node->getContentSize().width, node->getContentSize().height).containsPoint(local))
        return false;
    // Scroll views can be nested, so the walk goes up to the root and one view that does not
    // contain the point is enough to refuse it.
    for (const Node* up = node->getParent(); up; up = up->getParent())
        if (auto* scroll = dynamic_cast<const ScrollView*>(up))
            if (!scroll->getViewRect().containsPoint(worldPoint)) return false;
    return true;
}

bool ListTap::began(const Node* view, Touch* touch) {
    if (!isTouchOnVisibleView(view, touch->getLocation())) return false;
    m_moved = false;
    return true;
}

void ListTap::moved(const Node* view, Touch* touch) {
    if (isTouchOnVisibleView(view, touch->getLocation())) m_moved = true;
}

bool ListTap::ended(const Node* view, Touch* touch) const {
    // A drag is no tap, wherever its moves landed.
    return !m_moved && isTap(touch) && isTouchOnVisibleView(view, touch->getLocation());
}
