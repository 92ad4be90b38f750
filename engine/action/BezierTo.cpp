/*
 * Blends the start position, taken when the action starts, with three configured points; a clone
 * carries only the points and takes its own start.
 */
#include "engine/action/BezierTo.h"

#include "engine/scene/Node.h"

namespace engine {

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* a = new BezierTo();
    a->initWithDuration(duration, config);
    a->autorelease();
    return a;
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config) {
    ActionInterval::initWithDuration(duration);
    m_config = config;
    return true;
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target ? target->getPosition() : Vec2();
}

void BezierTo::update(float t) {
    if (!m_target) return;
    if (t >= 1) {
        m_target->setPosition(m_config.endPosition);
        return;
    }
    // The four weights add up to 1 for every t: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125,
    // so the control points pull the curve towards them.
    float u = 1 - t;
    float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    m_target->setPosition(m_start * w0 + m_config.controlPoint_1 * w1 + m_config.controlPoint_2 * w2 +
                          m_config.endPosition * w3);
}

BezierTo* BezierTo::clone() const {
    return create(m_duration, m_config);
}

}  // namespace engine
