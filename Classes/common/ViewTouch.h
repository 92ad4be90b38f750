#pragma once
// The touch and key listeners of views that come and go: made once, registered again whenever the
// view comes back on stage.

#include <functional>

namespace engine {
class EventListener;
class EventListenerTouchOneByOne;
class Node;
class Touch;
}  // namespace engine

// A touch listener that does not swallow (the list or page under the view scrolls with the same
// touch) and hands each phase to the view. Not registered yet: see listenOnStage.
engine::EventListenerTouchOneByOne* makeViewTouchListener(std::function<bool(engine::Touch*)> began,
                                                          std::function<void(engine::Touch*)> moved,
                                                          std::function<void(engine::Touch*)> ended,
                                                          std::function<void(engine::Touch*)> cancelled);

// Registers `listener` on `view` at scene-graph priority unless it is registered already. Call it
// from onEnter (a removal with clean-up drops the view's listeners) and where the view first wants
// to hear. A null listener is ignored.
void listenOnStage(engine::Node* view, engine::EventListener* listener);
