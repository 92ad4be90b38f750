#pragma once
// One finger on the screen, in window coordinates (origin bottom-left, y up).

#include <algorithm>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch : public Ref {
public:
    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }
    // The farthest the finger has been from where it began, in window units.
    float getTravel() const { return m_travel; }
    // Set when the finger landed on content that was still gliding or scrolling by itself: such a
    // touch only stops the motion and is never a tap.
    bool hasStoppedMotion() const { return m_stoppedMotion; }
    void markStoppedMotion() { m_stoppedMotion = true; }
    void setTouchInfo(int id, const Vec2& location) {
        m_id = id;
        if (!m_started) {
            m_start = location;
            m_previous = location;
            m_started = true;
        } else {
            m_previous = m_location;
        }
        m_location = location;
        m_travel = std::max(m_travel, location.distance(m_start));
    }

private:
    int m_id = 0;
    bool m_started = false;
    bool m_stoppedMotion = false;
    float m_travel = 0;
    Vec2 m_location, m_previous, m_start;
};

}  // namespace engine
