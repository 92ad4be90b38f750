#pragma once
// The mouse wheel on the desktop: it scrolls the front-most list or surface under the pointer, as
// a finger's drag would, so the records, the app center's lists and the character grid move
// without dragging.

#include "engine/base/Types.h"

namespace engine {
class Scene;
class ScrollView;
}  // namespace engine

namespace lianzi::desktop {

// One notch moves the content by this share of the view's height (or width); bigger = faster.
constexpr float kWheelStepShare = 0.125f;

// The front-most visible scroll view whose view contains `point` (canvas coordinates).
engine::ScrollView* scrollViewAt(engine::Scene* scene, const engine::Vec2& point);

// Scrolls that view by `notches` (SDL's sense: y > 0 away from the user, x > 0 to the right).
// A view that can only move sideways takes the wheel's turns sideways. False when nothing moved.
bool scrollByWheel(engine::Scene* scene, const engine::Vec2& point, const engine::Vec2& notches);

}  // namespace lianzi::desktop
