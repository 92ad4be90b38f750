/*
 * Creates autoreleased points; the factory and later callers both set the value through
 * initWithCCPoint.
 */
#include "Classes/common/ObjPoint.h"

using namespace engine;

ObjPoint* ObjPoint::createWithCCPoint(const Vec2& point) {
    return createAndInit<ObjPoint>(point);
}

bool ObjPoint::initWithCCPoint(const Vec2& point) {
    m_point = point;
    return true;
}
