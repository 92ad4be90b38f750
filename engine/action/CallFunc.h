#pragma once
// Calls a function once, when it is reached (in a sequence) or on the next frame (run alone).

#include <functional>

#include "engine/action/Action.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }

protected:
    std::function<void()> m_function;
};

}  // namespace engine
