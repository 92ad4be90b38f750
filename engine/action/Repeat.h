#pragma once
// Runs an action a number of times, restarting it from the node's state at the end of each run.

#include "engine/action/Action.h"

namespace engine {

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return m_inner; }
    ~Repeat() override;

protected:
    FiniteTimeAction* m_inner = nullptr;  // retained
    unsigned int m_times = 0;
    unsigned int m_completed = 0;
};

}  // namespace engine
