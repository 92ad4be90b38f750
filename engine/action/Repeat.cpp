/*
 * Converts overall progress into whole runs, each ended with update(1) and stop(), plus a fraction
 * of the current run. m_completed also tells whether the inner action is still started.
 */
#include "engine/action/Repeat.h"

namespace engine {

namespace {
// Seconds of slack, so rounding in t * m_duration does not put off the end of a run to a later
// frame.
constexpr float kTimeEpsilon = 1e-4f;
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* a = new Repeat();
    a->initWithAction(action, times);
    a->autorelease();
    return a;
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    m_inner = action;
    m_times = action ? times : 0;
    if (m_inner) m_inner->retain();
    ActionInterval::initWithDuration(m_inner ? m_inner->getDuration() * static_cast<float>(m_times) : 0.0f);
    return true;
}

Repeat::~Repeat() {
    if (m_inner) m_inner->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    if (m_inner && m_times > 0) m_inner->startWithTarget(target);
}

void Repeat::stop() {
    // Once all runs are done, update() has already stopped the inner action, so it is not stopped
    // again.
    if (m_inner && m_completed < m_times) m_inner->stop();
    m_completed = m_times;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!m_inner) return;
    Node* target = m_target;
    const bool finishing = t >= 1;
    const float d = m_inner->getDuration();
    const float now = t * m_duration;
    // One long frame may end several runs: 3 runs of 1 s at t = 0.8 give now = 2.4, so two runs
    // finish and the third gets 0.4. At t >= 1, or with a zero-length action, all remaining runs
    // finish here.
    while (m_completed < m_times && (finishing || d <= 0 || now + kTimeEpsilon >= d * (m_completed + 1))) {
        m_inner->update(1.0f);
        if (m_completed >= m_times) return;  // stopped from inside
        m_inner->stop();
        ++m_completed;
        if (m_completed < m_times) m_inner->startWithTarget(target);
    }
    if (m_completed < m_times && d > 0) {
        float local = (now - d * m_completed) / d;
        // The slack can end a run slightly early, leaving a negative fraction for the next one,
        // which is raised to 0.
        m_inner->update(local < 0 ? 0 : local);
    }
}

Repeat* Repeat::clone() const {
    return create(m_inner ? m_inner->clone() : nullptr, m_times);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = m_inner ? m_inner->reverse() : nullptr;
    return r ? create(r, m_times) : nullptr;
}

}  // namespace engine
