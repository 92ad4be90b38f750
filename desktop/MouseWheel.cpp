#include "desktop/MouseWheel.h"

#include <functional>

#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

namespace lianzi::desktop {

ScrollView* scrollViewAt(Scene* scene, const Vec2& point) {
    ScrollView* front = nullptr;
    // Children are kept in drawing order, so the last hit of a depth-first walk is the front one.
    std::function<void(Node*)> walk = [&](Node* node) {
        if (!node->isVisible()) return;
        if (auto* view = dynamic_cast<ScrollView*>(node))
            if (view->isTouchEnabled() && view->getViewRect().containsPoint(point)) front = view;
        for (Node* child : node->getChildren()) walk(child);
    };
    if (scene) walk(scene);
    return front;
}

bool scrollByWheel(Scene* scene, const Vec2& point, const Vec2& notches) {
    ScrollView* view = scrollViewAt(scene, point);
    if (!view) return false;
    const Vec2 far = view->minContainerOffset();
    const bool across = far.x < 0, upDown = far.y < 0;
    if (!across && !upDown) return false;
    const Size& size = view->getViewSize();
    Vec2 delta;
    if (upDown) {
        // Turning the wheel towards the user moves down the list: the content rises.
        delta.y = -notches.y * size.height * kWheelStepShare;
        delta.x = across ? -notches.x * size.width * kWheelStepShare : 0;
    } else {
        delta.x = (notches.y - notches.x) * size.width * kWheelStepShare;
    }
    const Vec2 before = view->getContentOffset();
    view->setContentOffset(before + delta);
    return view->getContentOffset() != before;
}

}  // namespace lianzi::desktop
