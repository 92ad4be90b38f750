/*
 * Forwards touches to overridable methods and turns control events into handler calls. init()
 * builds a listener whose callbacks lead to the virtual onTouch methods, and onEnter() registers
 * it with the dispatcher. The state setters store a flag and then call needsLayout(), where a
 * subclass can redraw from getState(). Handlers sit in one list, in the order they were added, and
 * sendActionsForControlEvents() calls those whose event bits match.
 */
#include "engine/ui/Control.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"

namespace engine {

Control* Control::create() {
    auto* control = new Control();
    if (!control->init()) {
        delete control;
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool Control::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    m_listener = EventListenerTouchOneByOne::create();
    m_listener->setSwallowTouches(true);
    // The lambdas call virtual methods through this, so a subclass's override is reached without a
    // listener of its own.
    m_listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    m_listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    m_listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    m_listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    return true;
}

void Control::onEnter() {
    // Removal with cleanup drops the listener from the dispatcher; a control added again gets it back.
    if (m_listener && !m_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            m_listener.get(), this);
    Node::onEnter();
}

void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    needsLayout();
}

ControlState Control::getState() const {
    // The order settles overlapping flags: a control both selected and highlighted reports
    // HIGHLIGHTED, and a disabled one reports DISABLED whatever else is set.
    if (!m_enabled) return ControlState::DISABLED;
    if (m_highlighted) return ControlState::HIGHLIGHTED;
    if (m_selected) return ControlState::SELECTED;
    return ControlState::NORMAL;
}

int Control::addHandlerForControlEvents(Handler handler, ControlEvent events) {
    const int id = m_nextHandlerId++;
    m_handlers.push_back(Entry{id, int(events), std::move(handler)});
    return id;
}

int Control::addTouchUpInsideHandler(std::function<void(Ref* sender)> handler) {
    return addHandlerForControlEvents(
        [handler = std::move(handler)](Ref* sender, ControlEvent) { handler(sender); },
        ControlEvent::TOUCH_UP_INSIDE);
}

void Control::removeHandler(int id) {
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it)
        if (it->id == id) {
            // erase() invalidates the iterator, so the loop must end here. An unknown id falls
            // through and changes nothing.
            m_handlers.erase(it);
            return;
        }
}

void Control::removeAllHandlers() {
    m_handlers.clear();
}

void Control::sendActionsForControlEvents(ControlEvent events) {
    // A handler may remove handlers, replace the scene or release this control: keep it alive and
    // work on a copy.
    RefPtr<Control> self(this);
    const std::vector<Entry> handlers = m_handlers;
    // Sends one event at a time, lowest bit first. TOUCH_DOWN | TOUCH_UP_INSIDE is 1 | 32 = 33, so
    // a handler registered for both is called twice, with 1 and then with 32.
    for (int bit = 0; bit < 9; ++bit) {
        const int event = 1 << bit;
        if (!(int(events) & event)) continue;
        for (const Entry& e : handlers)
            if ((e.events & event) && e.handler) e.handler(this, ControlEvent(event));
    }
}

bool Control::isTouchInside(Touch* touch) const {
    if (!touch) return false;
    const Vec2 location =
        m_parent ? m_parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    return getBoundingBox().containsPoint(location);
}

bool Control::isVisibleWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

bool Control::onTouchBegan(Touch* touch) {
    return m_enabled && isVisibleWithAncestors() && isTouchInside(touch);
}
// A plain control still claims the touch in onTouchBegan(); it just does nothing with what
// follows.
void Control::onTouchMoved(Touch*) {}
void Control::onTouchEnded(Touch*) {}
void Control::onTouchCancelled(Touch*) {}

}  // namespace engine
