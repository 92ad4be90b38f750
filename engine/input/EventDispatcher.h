#pragma once
// Delivers touches and keys to listeners. Scene-graph listeners are asked front-most first (the
// reverse of drawing order); fixed-priority listeners with priority < 0 before them, > 0 after.
// Only listeners whose node is in the running scene, visible up to the root... and enabled, are asked.

#include <map>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/EventListener.h"

namespace engine {

class Node;

class EventDispatcher {
public:
    ~EventDispatcher();
    // The dispatcher retains the listener until it is removed or its node is destroyed/cleaned up.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // The host feeds raw input here (window coordinates, y up).
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKeyPressed(KeyCode key);
    void dispatchKeyReleased(KeyCode key);

private:
    struct Impl;
    Impl* m_impl = nullptr;
    Impl& impl();
};

}  // namespace engine
