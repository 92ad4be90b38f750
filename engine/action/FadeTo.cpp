/*
 * Interpolates from the opacity read at start to a fixed one; a clone carries only the latter.
 */
#include "engine/action/FadeTo.h"

#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration, opacity);
    a->autorelease();
    return a;
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    m_to = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target ? target->getOpacity() : 255;
}

void FadeTo::update(float t) {
    if (!m_target) return;
    if (t >= 1) {
        m_target->setOpacity(m_to);
        return;
    }
    // Worked out in float, then cut to a whole number: 255 to 0 at t = 0.5 gives 127.5, stored as
    // 127. The branch above keeps this cut from missing the final value.
    float v = m_from + (static_cast<float>(m_to) - m_from) * t;
    m_target->setOpacity(static_cast<uint8_t>(v));
}

FadeTo* FadeTo::clone() const {
    return create(m_duration, m_to);
}

}  // namespace engine
