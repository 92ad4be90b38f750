/*
 * Plays its members back to back by mapping the sequence's own progress onto the member that is
 * due. initWithActions retains the members and stores their running end times, startWithTarget
 * rewinds a cursor, and update moves that cursor forward, starting, finishing and stopping members
 * as it passes them. The cursor is rewound only in startWithTarget, so that call has to come
 * before the updates of a new run.
 */
#include "engine/action/Sequence.h"

namespace engine {

namespace {
// Absorbs float rounding when t * m_duration lands just short of a member's end.
constexpr float kTimeEpsilon = 1e-4f;
}

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new Sequence();
    a->initWithActions(actions);
    a->autorelease();
    return a;
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        m_actions.push_back(a);
        total += a->getDuration();
        // Durations 1, 0 and 2 give ends 1, 1 and 3, so a member starts at the previous entry.
        m_ends.push_back(total);
    }
    ActionInterval::initWithDuration(total);
    return true;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = m_target;
    const bool finishing = t >= 1;
    const float now = t * m_duration;
    while (m_current < m_actions.size()) {
        FiniteTimeAction* a = m_actions[m_current];
        if (!m_currentStarted) {
            a->startWithTarget(target);
            m_currentStarted = true;
        }
        const float start = m_current ? m_ends[m_current - 1] : 0.0f;
        const float end = m_ends[m_current];
        // With durations 1 and 2, t = 0.5 gives now = 1.5: the first member finishes here, and the
        // next pass gives the second (1.5 - 1) / 2 = 0.25.
        if (finishing || now + kTimeEpsilon >= end) {
            a->update(1.0f);
            // A member (a callback) may have stopped this sequence: then stop() already ended it.
            if (!m_currentStarted) return;
            a->stop();
            ++m_current;
            m_currentStarted = false;
            continue;
        }
        const float d = end - start;
        a->update(d > 0 ? (now - start) / d : 1.0f);
        break;
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(m_actions.size());
    for (FiniteTimeAction* a : m_actions) copies.push_back(a->clone());
    return createWithVector(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(m_actions.size());
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // initWithActions would silently skip a nullptr, so this check prevents a shortened
        // reverse.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return createWithVector(reversed);
}

}  // namespace engine
