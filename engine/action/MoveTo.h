#pragma once
// Moves a node to a position over time, from wherever it is when the action starts; ends exactly there.

#include "engine/action/Action.h"
#include "engine/base/Types.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

protected:
    Vec2 m_end, m_start;
};

}  // namespace engine
