#pragma once
// Moves a node along a cubic Bézier curve from where it is when the action starts, through the
// two control points, to the end position (all absolute, in the parent's space).

#include "engine/action/Action.h"
#include "engine/base/Types.h"

namespace engine {

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool initWithDuration(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierTo* clone() const override;

protected:
    BezierConfig m_config;
    Vec2 m_start;
};

}  // namespace engine
