#include "engine/action/RepeatForever.h"

namespace engine {

namespace {
constexpr float kTimeEpsilon = 1e-4f;
// A very short inner action fed a long frame would loop many times; beyond this the rest of the
// frame's time is dropped.
constexpr int kMaxRunsPerStep = 100;
}  // namespace

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* a = new RepeatForever();
    a->initWithAction(action);
    a->autorelease();
    return a;
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    m_inner = action;
    if (m_inner) m_inner->retain();
    return true;
}

RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (m_inner) m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (m_inner) m_inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!m_inner || !m_target) return;
    Node* target = m_target;
    m_inner->step(dt);
    for (int runs = 0; m_target && m_inner->isDone() && runs < kMaxRunsPerStep; ++runs) {
        float over = m_inner->getElapsed() - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(target);
        // A zero-length action runs once per frame; otherwise the leftover time starts the next run.
        if (m_inner->getDuration() <= kTimeEpsilon || over <= 0) break;
        m_inner->step(over);
    }
}

RepeatForever* RepeatForever::clone() const {
    return create(m_inner ? m_inner->clone() : nullptr);
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = m_inner ? m_inner->reverse() : nullptr;
    return r ? create(r) : nullptr;
}

}  // namespace engine
