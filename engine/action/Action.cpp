#include "engine/action/Action.h"

#include <algorithm>

namespace engine {

namespace {
// Frame times add up in floats: 60 frames of 1/60 s must finish a 1 s action.
constexpr float kTimeEpsilon = 1e-4f;
}  // namespace

bool ActionInterval::initWithDuration(float duration) {
    m_duration = std::max(0.0f, duration);
    m_elapsed = 0;
    m_firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_firstTick = true;
}

bool ActionInterval::isDone() const {
    return !m_firstTick && m_elapsed + kTimeEpsilon >= m_duration;
}

void ActionInterval::step(float dt) {
    m_firstTick = false;
    m_elapsed += std::max(0.0f, dt);
    float t = 1.0f;
    if (m_elapsed + kTimeEpsilon < m_duration) t = std::min(1.0f, std::max(0.0f, m_elapsed / m_duration));
    update(t);
}

void ActionInstant::step(float /*dt*/) {
    update(1.0f);
    m_done = true;
}

}  // namespace engine
