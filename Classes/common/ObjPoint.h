#pragma once
// A reference-counted point, so that points can be kept in engine arrays.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class ObjPoint : public engine::Ref {
public:
    static ObjPoint* createWithCCPoint(const engine::Vec2& point);  // autoreleased
    bool initWithCCPoint(const engine::Vec2& point);

    const engine::Vec2& getPoint() const { return m_point; }
    void setPoint(const engine::Vec2& point) { m_point = point; }

protected:
    ObjPoint() = default;
    bool init(const engine::Vec2& point) { return initWithCCPoint(point); }
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    engine::Vec2 m_point;
};
