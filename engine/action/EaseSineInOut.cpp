/*
 * Passes start, stop and a reshaped time on to a retained inner action, whose duration it takes
 * over at init.
 */
#include "engine/action/EaseSineInOut.h"

#include <cmath>

namespace engine {

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    auto* a = new EaseSineInOut();
    a->initWithAction(action);
    a->autorelease();
    return a;
}

bool EaseSineInOut::initWithAction(ActionInterval* action) {
    m_inner = action;
    if (m_inner) m_inner->retain();
    ActionInterval::initWithDuration(m_inner ? m_inner->getDuration() : 0.0f);
    return true;
}

EaseSineInOut::~EaseSineInOut() {
    if (m_inner) m_inner->release();
}

void EaseSineInOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (m_inner) m_inner->startWithTarget(target);
}

void EaseSineInOut::stop() {
    if (m_inner) m_inner->stop();
    ActionInterval::stop();
}

void EaseSineInOut::update(float t) {
    if (!m_inner) return;
    // Exactly 1 is passed on, so an inner action that tests for t >= 1 reaches its end value
    // without cosine rounding.
    if (t >= 1) {
        m_inner->update(1.0f);
        return;
    }
    // Half a cosine wave maps 0..1 onto 0..1: t = 0.25 gives about 0.146, 0.5 gives 0.5 and 0.75
    // gives about 0.854.
    m_inner->update(-0.5f * (std::cos(3.14159265358979323846f * t) - 1.0f));
}

EaseSineInOut* EaseSineInOut::clone() const {
    return create(m_inner ? m_inner->clone() : nullptr);
}

EaseSineInOut* EaseSineInOut::reverse() const {
    // Null when the inner action is missing or gives no reverse, so callers must check the result.
    ActionInterval* r = m_inner ? m_inner->reverse() : nullptr;
    return r ? create(r) : nullptr;
}

}  // namespace engine
