/*
 * Keeps only the newest position of each moving touch until flush() or that touch's next begin or
 * end delivers it; a cancel drops it undelivered.
 */
#include "engine/input/TouchMoveCoalescer.h"

#include <algorithm>

#include "engine/input/EventDispatcher.h"

namespace engine {

void TouchMoveCoalescer::flushTouch(int id) {
    auto it = std::find_if(m_pending.begin(), m_pending.end(), [id](const Pending& p) { return p.id == id; });
    if (it == m_pending.end()) return;
    // Copied before the erase, which invalidates the iterator.
    const Vec2 location = it->location;
    m_pending.erase(it);
    m_dispatcher->dispatchTouchMoved(id, location);
}

void TouchMoveCoalescer::began(int id, const Vec2& location) {
    flushTouch(id);
    m_dispatcher->dispatchTouchBegan(id, location);
}

void TouchMoveCoalescer::moved(int id, const Vec2& location) {
    for (Pending& p : m_pending) {
        if (p.id == id) {
            // Moves to x 10, 14 and 20 in one frame leave only 20 held.
            p.location = location;
            return;
        }
    }
    m_pending.push_back(Pending{id, location});
}

void TouchMoveCoalescer::ended(int id, const Vec2& location) {
    flushTouch(id);
    m_dispatcher->dispatchTouchEnded(id, location);
}

void TouchMoveCoalescer::cancelled(int id, const Vec2& location) {
    // A cancelled touch has no use for its last move.
    m_pending.erase(
        std::remove_if(m_pending.begin(), m_pending.end(), [id](const Pending& p) { return p.id == id; }),
        m_pending.end());
    m_dispatcher->dispatchTouchCancelled(id, location);
}

void TouchMoveCoalescer::flush() {
    std::vector<Pending> pending;
    // The swap empties m_pending first, so a move that comes in during delivery waits for the next
    // flush and cannot disturb this loop.
    pending.swap(m_pending);
    for (const Pending& p : pending) m_dispatcher->dispatchTouchMoved(p.id, p.location);
}

}  // namespace engine
