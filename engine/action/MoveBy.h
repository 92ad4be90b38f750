#pragma once
// Moves a node by a distance over time. Moves made by others meanwhile are kept (the action adds
// only its own progress), so two moves on one node combine.

#include "engine/action/Action.h"
#include "engine/base/Types.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool initWithDuration(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;  // the opposite distance in the same time

protected:
    Vec2 m_delta, m_start, m_previous;
};

}  // namespace engine
