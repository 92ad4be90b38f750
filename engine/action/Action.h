#pragma once
// Actions change a node over time. Time comes only from ActionManager::update(dt).
// Finite actions have a duration; step(dt) advances, update(t) applies progress t in [0, 1].

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    virtual void startWithTarget(Node* target) {
        m_target = target;
        m_originalTarget = target;
    }
    virtual void stop() { m_target = nullptr; }
    virtual bool isDone() const { return true; }
    virtual void step(float dt) { (void)dt; }
    virtual void update(float t) { (void)t; }
    virtual Action* clone() const = 0;
    virtual Action* reverse() const { return nullptr; }  // nullptr when the action has no reverse
    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }

protected:
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;
};

// An action with a duration (seconds). Progress is elapsed / duration, clamped to [0, 1].
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float d) { m_duration = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float m_duration = 0;
};

// step(dt) adds dt from the first frame on (a 1 s action is done after 1 s of frames); the last
// step always applies update(1), so end states are exact. A zero duration completes on its first step.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float getElapsed() const { return m_elapsed; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    float m_elapsed = 0;
    bool m_firstTick = true;  // not stepped since startWithTarget
};

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        m_done = false;
    }
    void step(float dt) override;
    ActionInstant* clone() const override = 0;

protected:
    bool m_done = false;
};

}  // namespace engine
