#pragma once
// Runs an action with sine ease-in-out timing: slow at both ends, fastest in the middle.

#include "engine/action/Action.h"

namespace engine {

class EaseSineInOut : public ActionInterval {
public:
    static EaseSineInOut* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    EaseSineInOut* clone() const override;
    EaseSineInOut* reverse() const override;
    ActionInterval* getInnerAction() const { return m_inner; }
    ~EaseSineInOut() override;

protected:
    ActionInterval* m_inner = nullptr;  // retained
};

}  // namespace engine
