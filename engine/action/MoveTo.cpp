/*
 * Interpolates between the position read at start and a fixed end, overwriting moves others make
 * meanwhile.
 */
#include "engine/action/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration, position);
    a->autorelease();
    return a;
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    ActionInterval::initWithDuration(duration);
    m_end = position;
    return true;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target ? target->getPosition() : Vec2();
}

void MoveTo::update(float t) {
    if (!m_target) return;
    // The end is assigned as it is, since start + (end - start) can round to a slightly different
    // value.
    m_target->setPosition(t >= 1 ? m_end : m_start + (m_end - m_start) * t);
}

MoveTo* MoveTo::clone() const {
    return create(m_duration, m_end);
}

}  // namespace engine
