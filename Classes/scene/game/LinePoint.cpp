/*
 * Makes ink points owned by the autorelease pool, so keepers must retain them.
 */
#include "Classes/scene/game/LinePoint.h"

LinePoint* LinePoint::create(const engine::Point& pos, float width) {
    LinePoint* point = new LinePoint();
    point->pos = pos;
    point->width = width;
    point->autorelease();
    return point;
}
