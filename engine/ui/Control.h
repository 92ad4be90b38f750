#pragma once
// Base of the engine's controls: enabled/selected/highlighted state, handlers per control event,
// and a swallowing one-by-one touch listener (registered while the control is in the running
// scene) that asks the subclass's onTouch* methods. A control claims a touch only when it is
// enabled, it and every ancestor are visible, and the touch begins inside its bounding box.
// Anchor point (0.5, 0.5).

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"

namespace engine {

class Touch;

enum class ControlState : int { NORMAL = 1 << 0, HIGHLIGHTED = 1 << 1, DISABLED = 1 << 2, SELECTED = 1 << 3 };

enum class ControlEvent : int {
    TOUCH_DOWN = 1 << 0,
    DRAG_INSIDE = 1 << 1,
    DRAG_OUTSIDE = 1 << 2,
    DRAG_ENTER = 1 << 3,
    DRAG_EXIT = 1 << 4,
    TOUCH_UP_INSIDE = 1 << 5,
    TOUCH_UP_OUTSIDE = 1 << 6,
    TOUCH_CANCEL = 1 << 7,
    VALUE_CHANGED = 1 << 8,
};
inline ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return ControlEvent(int(a) | int(b));
}

class Control : public Node {
public:
    using Handler = std::function<void(Ref* sender, ControlEvent event)>;

    static Control* create();
    bool init() override;

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // DISABLED, else HIGHLIGHTED, else SELECTED, else NORMAL.
    ControlState getState() const;

    // Calls handler(sender, event) for each of the events (a bit set). Returns an id for removal.
    int addHandlerForControlEvents(Handler handler, ControlEvent events);
    // The usual case: fires once when a touch that began on the control ends inside it.
    int addTouchUpInsideHandler(std::function<void(Ref* sender)> handler);
    void removeHandler(int id);
    void removeAllHandlers();
    void sendActionsForControlEvents(ControlEvent events);

    // Touch location inside the control's bounding box (in its parent's space).
    bool isTouchInside(Touch* touch) const;
    // This control and every ancestor are visible: a hidden panel's controls take no touch.
    bool isVisibleWithAncestors() const;

    void onEnter() override;

protected:
    Control() = default;
    // The touch listener calls these; a subclass overrides what it needs.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // Called after every state change; subclasses lay out their pictures.
    virtual void needsLayout() {}

    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;

private:
    struct Entry {
        int id;
        int events;
        Handler handler;
    };
    std::vector<Entry> m_handlers;
    int m_nextHandlerId = 1;
    RefPtr<EventListenerTouchOneByOne> m_listener;
};

}  // namespace engine
