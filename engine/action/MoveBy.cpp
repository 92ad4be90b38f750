/*
 * Tracks the last position it set in order to notice moves made by others.
 */
#include "engine/action/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration, delta);
    a->autorelease();
    return a;
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    ActionInterval::initWithDuration(duration);
    m_delta = delta;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_previous = target ? target->getPosition() : Vec2();
}

void MoveBy::update(float t) {
    if (!m_target) return;
    // Whatever moved the node since the last update shifts the start. With start 0 and delta 100,
    // t = 0.5 sets 50; if another action moves the node to 60, the start becomes 10 and t = 0.6
    // sets 70.
    m_start += m_target->getPosition() - m_previous;
    Vec2 p = m_start + m_delta * t;
    m_target->setPosition(p);
    m_previous = p;
}

MoveBy* MoveBy::clone() const {
    return create(m_duration, m_delta);
}

MoveBy* MoveBy::reverse() const {
    return create(m_duration, -m_delta);
}

}  // namespace engine
