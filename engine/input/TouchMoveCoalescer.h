#pragma once
// Holds back touch moves so that a frame delivers at most one move per touch, at the last position
// of the frame, as a touch screen does. A mouse reports every motion event, hundreds a second;
// each would otherwise become a touch point. Begins, ends and cancels still arrive in order: they
// deliver the held move of their touch first.

#include <vector>

#include "engine/base/Types.h"

namespace engine {

class EventDispatcher;

class TouchMoveCoalescer {
public:
    explicit TouchMoveCoalescer(EventDispatcher* dispatcher) : m_dispatcher(dispatcher) {}

    void began(int id, const Vec2& location);
    void moved(int id, const Vec2& location);  // held until flush() or the touch's next event
    void ended(int id, const Vec2& location);
    void cancelled(int id, const Vec2& location);
    // Delivers the held moves; the host calls it once a frame after reading its events.
    void flush();

private:
    struct Pending {
        int id;
        Vec2 location;
    };
    void flushTouch(int id);

    EventDispatcher* m_dispatcher;  // not owned
    std::vector<Pending> m_pending;
};

}  // namespace engine
