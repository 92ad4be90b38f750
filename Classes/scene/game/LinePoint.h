#pragma once
// One point of an ink line: position in pad coordinates and the full line width there.

#include <cstddef>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class LinePoint : public engine::Ref {
public:
    static LinePoint* create(const engine::Point& pos, float width);  // autoreleased

    engine::Point pos;
    float width = 0;

protected:
    LinePoint() = default;
};
