#pragma once
// Listeners that the event dispatcher calls. A touch listener claims a touch by returning true from
// onTouchBegan; moved/ended/cancelled then go to it alone. A swallowing listener that claims a
// touch hides it from every listener behind it.

#include <functional>

#include "engine/base/Ref.h"

namespace engine {

class Node;
class Touch;

class EventListener : public Ref {
public:
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    Node* getSceneGraphNode() const { return m_node; }  // not retained
    int getFixedPriority() const { return m_fixedPriority; }
    bool isRegistered() const { return m_registered; }
    bool isPaused() const { return m_paused; }  // pauseEventListenersForTarget

protected:
    friend class EventDispatcher;
    bool m_enabled = true;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
    bool m_registered = false;
    bool m_paused = false;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

private:
    bool m_swallow = false;
};

enum class KeyCode { Unknown, Back, Escape, Backspace, Enter, Space, Left, Right, Up, Down };

// Keys go to the front-most listeners first. A swallowing listener (a modal panel) keeps the keys
// it hears from every listener behind it, as a swallowing touch listener keeps its touches.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    void setSwallowKeys(bool swallow) { m_swallow = swallow; }
    bool isSwallowKeys() const { return m_swallow; }

    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;

private:
    bool m_swallow = false;
};

}  // namespace engine
