#pragma once
// Where a touch lands for the app center's and the settings screen's list views.

#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "engine/ui/ScrollView.h"

// True when the touch lies inside view's rectangle (0, 0, content size) and where view shows: on
// a branch that is shown and, inside a scroll view, within the part of it in sight. A row or a
// banner page scrolled under the view's clipped edge is not under the finger there.
inline bool touchLandsOn(const engine::Node* view, engine::Touch* touch) {
    const engine::Vec2 world = touch->getLocation();
    for (const engine::Node* n = view; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (auto* scroll = dynamic_cast<const engine::ScrollView*>(n))
            if (n != view && !scroll->getViewRect().containsPoint(world)) return false;
    }
    const engine::Vec2 local = view->convertToNodeSpace(world);
    const engine::Size& size = view->getContentSize();
    return engine::Rect(0, 0, size.width, size.height).containsPoint(local);
}
