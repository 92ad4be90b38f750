#pragma once
// Runs an action again and again until stopped; the time past the end of one run goes into the next.

#include "engine/action/Action.h"

namespace engine {

class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return m_inner; }
    ~RepeatForever() override;

protected:
    ActionInterval* m_inner = nullptr;  // retained
};

}  // namespace engine
