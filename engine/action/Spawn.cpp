/*
 * Runs its members side by side by converting the shared elapsed time into progress over each
 * member's own duration. The longest member sets the total, and m_finished, indexed like
 * m_actions, marks members that are done so that update and stop leave them alone. startWithTarget
 * clears those marks and starts all members together, so it has to come before the updates of a
 * new run.
 */
#include "engine/action/Spawn.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kTimeEpsilon = 1e-4f;
}

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new Spawn();
    a->initWithActions(actions);
    a->autorelease();
    return a;
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        m_actions.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    m_finished.assign(m_actions.size(), false);
    ActionInterval::initWithDuration(longest);
    return true;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(m_finished.begin(), m_finished.end(), false);
    for (FiniteTimeAction* a : m_actions) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_finished[i]) m_actions[i]->stop();
        m_finished[i] = true;
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const bool finishing = t >= 1;
    const float now = t * m_duration;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* a = m_actions[i];
        const float d = a->getDuration();
        if (finishing || now + kTimeEpsilon >= d) {
            // Set before the final update because that call may stop this spawn, and stop() skips
            // members already marked.
            m_finished[i] = true;
            a->update(1.0f);
            if (!m_target) return;  // stopped from inside
            a->stop();
        } else {
            // For t from 0 up, d is above zero here, since zero durations take the branch above.
            // With a total of 4 and d = 2, t = 0.25 gives now = 1 and progress 0.5.
            a->update(now / d);
        }
        if (!m_target) return;
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(m_actions.size());
    for (FiniteTimeAction* a : m_actions) copies.push_back(a->clone());
    return createWithVector(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(m_actions.size());
    for (FiniteTimeAction* a : m_actions) {
        FiniteTimeAction* r = a->reverse();
        // Without this check initWithActions would drop the nullptr and build a spawn lacking that
        // member.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return createWithVector(reversed);
}

}  // namespace engine
