/*
 * Turns two interpolated angles into a flat squeeze matrix and hands it to the node as its
 * additional transform. The centre is worked out again on each update, so the flip follows a node
 * whose own transform changes meanwhile.
 */
#include "engine/action/OrbitCamera.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {
// Exact at multiples of 90 degrees, so a flip that ends at 0 or 90 leaves an exact transform.
void cosSinDegrees(float degrees, float& c, float& s) {
    float quarter = degrees / 90.0f;
    // The size limit keeps the conversion to long in range and sends infinite or huge angles to
    // the general path.
    if (quarter == std::floor(quarter) && std::fabs(quarter) < 1e6f) {
        long q = static_cast<long>(quarter) % 4;
        // C++ remainders keep the sign: -90 degrees gives q = -1, moved to 3, so cos is 0 and sin
        // is -1.
        if (q < 0) q += 4;
        static const float kCos[4] = {1, 0, -1, 0};
        static const float kSin[4] = {0, 1, 0, -1};
        c = kCos[q];
        s = kSin[q];
        return;
    }
    double r = degrees * 3.14159265358979323846 / 180.0;
    c = static_cast<float>(std::cos(r));
    s = static_cast<float>(std::sin(r));
}
}  // namespace

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ,
                                 float deltaAngleZ, float angleX, float deltaAngleX) {
    auto* a = new OrbitCamera();
    a->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    a->autorelease();
    return a;
}

bool OrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                   float deltaAngleZ, float angleX, float deltaAngleX) {
    ActionInterval::initWithDuration(duration);
    m_radius = radius;
    m_deltaRadius = deltaRadius;
    m_angleZ = angleZ;
    m_deltaAngleZ = deltaAngleZ;
    m_angleX = angleX;
    m_deltaAngleX = deltaAngleX;
    return true;
}

void OrbitCamera::update(float t) {
    if (!m_target) return;
    applyTurn(m_target, m_angleZ + m_deltaAngleZ * t, m_angleX + m_deltaAngleX * t);
}

void OrbitCamera::applyTurn(Node* node, float angleZ, float angleX) {
    if (!node) return;
    float cosZ, sinZ, cosX, sinX;
    cosSinDegrees(angleZ, cosZ, sinZ);
    cosSinDegrees(angleX, cosX, sinX);
    // Shrink by cos(angleZ) along the direction d = (cos angleX, sin angleX), across the axis:
    // M = I + (cos(angleZ) - 1) d d^T, about the node's centre in its parent's space.
    float k = cosZ - 1.0f;
    AffineTransform m;
    m.a = 1 + k * cosX * cosX;
    m.b = k * cosX * sinX;
    m.c = k * cosX * sinX;
    m.d = 1 + k * sinX * sinX;
    const Size& size = node->getContentSize();
    Vec2 centre = node->getOwnTransform().apply(Vec2(size.width * 0.5f, size.height * 0.5f));
    // The offset that maps the centre onto itself. With angleX 0 and angleZ 60, m.a is 0.5, so a
    // centre at x = 100 needs tx = 50.
    m.tx = centre.x - (m.a * centre.x + m.c * centre.y);
    m.ty = centre.y - (m.b * centre.x + m.d * centre.y);
    node->setAdditionalTransform(&m);
}

void OrbitCamera::reset(Node* node) {
    if (node) node->setAdditionalTransform(nullptr);
}

OrbitCamera* OrbitCamera::clone() const {
    return create(m_duration, m_radius, m_deltaRadius, m_angleZ, m_deltaAngleZ, m_angleX, m_deltaAngleX);
}

}  // namespace engine
