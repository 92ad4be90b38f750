#pragma once
// A card flip: the 2-D picture of a node turning about an axis in the screen plane through its
// centre. The axis lies at angleX degrees from the vertical (0: turns about the vertical axis, the
// width shrinks by cos(angleZ); 90: about the horizontal axis, the height shrinks). The turn is
// applied as the node's additional transform; the radius is kept for the caller's sake but does
// not change the picture (no perspective). After the action the additional transform stays as the
// final angle gives it (identity at 0 degrees); reset() clears it.

#include "engine/action/Action.h"

namespace engine {

class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ,
                               float deltaAngleZ, float angleX, float deltaAngleX);
    bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);
    void update(float t) override;
    OrbitCamera* clone() const override;

    // Sets `node`'s additional transform to the turn by angleZ about the axis at angleX.
    static void applyTurn(Node* node, float angleZ, float angleX);
    // Clears what a flip left on `node`.
    static void reset(Node* node);

protected:
    float m_radius = 1, m_deltaRadius = 0;
    float m_angleZ = 0, m_deltaAngleZ = 0;
    float m_angleX = 0, m_deltaAngleX = 0;
};

}  // namespace engine
