#pragma once
// Delivers touches and keys to listeners. Scene-graph listeners are asked front-most first (the
// reverse of drawing order over the running scene, z-order aware; several listeners of one node in
// the order they were added); fixed-priority listeners with priority < 0 before them, >= 0 after,
// lower values first. Only enabled, unpaused listeners are asked, and scene-graph ones only while
// their node is running (in the running scene). Visibility is not looked at: a hidden node's
// listener still hears touches; handlers that care check it themselves.
// Listeners added during a dispatch are first asked at the next event; removed ones at once stop
// being asked. A key's release goes only to the listeners that heard its press (those still able
// to hear), so one press acts once, on the screen that was showing when it went down; a release
// without a press goes to whoever listens. Main thread only.

#include <memory>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/EventListener.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    // The dispatcher retains the listener until it is removed or its node is destroyed (cleanup
    // does not remove it).
    // A listener is registered once; adding it again is logged and ignored.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // The host feeds raw input here (window coordinates, y up). Every listener that claims a touch
    // (onTouchBegan true) gets its moved/ended/cancelled, in the order they claimed it; a
    // swallowing claimer hides the touch from the listeners behind it.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKeyPressed(KeyCode key);
    void dispatchKeyReleased(KeyCode key);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    void unregister(EventListener* listener);
    void collectListeners(std::vector<EventListener*>& out, bool touch) const;
    void endTouch(int id, const Vec2& location, bool cancelled);
    void dispatchKey(KeyCode key, bool pressed);
};

}  // namespace engine
