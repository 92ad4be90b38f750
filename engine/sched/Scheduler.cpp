#include "engine/sched/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Redraw.h"

namespace engine {

namespace {
// Accumulated frame times are floats: a timer of 1 s fed 60 frames of 1/60 s must fire on the
// 60th frame, not the 61st.
constexpr float kTimeEpsilon = 1e-4f;
}  // namespace

struct Scheduler::Timer {
    void* target = nullptr;
    std::string key;
    Callback callback;
    float interval = 0;
    float delay = 0;
    unsigned int remaining = 0;  // firings left after the next one
    bool useDelay = false;
    float elapsed = 0;
    bool paused = false;
    bool dead = false;
    bool fresh = false;  // armed during this update: counts time from the next one
    unsigned int generation = 0;
};

struct Scheduler::Updater {
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool dead = false;
    bool fresh = false;
    std::function<void(float)> update;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::findTimer(const std::string& key, void* target) const {
    if (!m_entriesPerTarget.count(target)) return nullptr;
    for (const auto& t : m_timers) {
        if (t->target == target && t->key == key) return t.get();
    }
    return nullptr;
}

Scheduler::Updater* Scheduler::findUpdater(void* target) const {
    if (!m_entriesPerTarget.count(target)) return nullptr;
    for (const auto& u : m_updaters) {
        if (u->target == target) return u.get();
    }
    return nullptr;
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                         bool paused, const std::string& key) {
    if (!callback) {
        log("Scheduler::schedule: no callback for '%s'", key.c_str());
        return;
    }
    Timer* t = findTimer(key, target);
    if (!t) {
        m_timers.push_back(std::make_unique<Timer>());
        t = m_timers.back().get();
        t->target = target;
        t->key = key;
        ++m_entriesPerTarget[target];
    }
    // Replacing the callback of a timer that is running right now is safe: update() holds the
    // running callback in a local while it runs.
    t->callback = std::move(callback);
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->useDelay = t->delay > 0;
    t->remaining = repeat;
    t->elapsed = 0;
    t->paused = paused || isTargetPaused(target);
    t->dead = false;
    t->fresh = m_updating;
    m_hasFresh = m_hasFresh || m_updating;
    ++t->generation;
}

void Scheduler::unschedule(const std::string& key, void* target) {
    Timer* t = findTimer(key, target);
    if (!t) return;
    t->dead = true;
    m_hasDead = true;
    ++t->generation;
    if (!m_updating) sweep();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    Timer* t = findTimer(key, target);
    return t && !t->dead;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, std::function<void(float)> update) {
    if (!update) return;
    Updater* u = findUpdater(target);
    if (!u) {
        m_updaters.push_back(std::make_unique<Updater>());
        u = m_updaters.back().get();
        u->target = target;
        m_updatersUnsorted = true;
        ++m_entriesPerTarget[target];
    } else if (u->priority != priority) {
        m_updatersUnsorted = true;
    }
    u->priority = priority;
    u->paused = paused || isTargetPaused(target);
    u->dead = false;
    u->fresh = m_updating;
    m_hasFresh = m_hasFresh || m_updating;
    u->update = std::move(update);
    if (!m_updating) sweep();
}

void Scheduler::unscheduleUpdate(void* target) {
    Updater* u = findUpdater(target);
    if (!u) return;
    u->dead = true;
    m_hasDead = true;
    if (!m_updating) sweep();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    // A destroyed target's address may come back as a new object: forget that it was paused.
    m_pausedTargets.erase(target);
    if (!m_entriesPerTarget.count(target)) return;
    m_hasDead = true;
    for (auto& t : m_timers) {
        if (t->target == target) {
            t->dead = true;
            ++t->generation;
        }
    }
    for (auto& u : m_updaters) {
        if (u->target == target) u->dead = true;
    }
    if (!m_updating) sweep();
}

void Scheduler::pauseTarget(void* target) {
    m_pausedTargets.insert(target);
    if (!m_entriesPerTarget.count(target)) return;
    for (auto& t : m_timers) {
        if (t->target == target) t->paused = true;
    }
    for (auto& u : m_updaters) {
        if (u->target == target) u->paused = true;
    }
}

void Scheduler::resumeTarget(void* target) {
    m_pausedTargets.erase(target);
    if (!m_entriesPerTarget.count(target)) return;
    for (auto& t : m_timers) {
        if (t->target == target) t->paused = false;
    }
    for (auto& u : m_updaters) {
        if (u->target == target) u->paused = false;
    }
}

bool Scheduler::isTargetPaused(void* target) const {
    return m_pausedTargets.count(target) != 0;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(std::move(fn));
}

void Scheduler::forget(void* target) {
    auto it = m_entriesPerTarget.find(target);
    if (it != m_entriesPerTarget.end() && --it->second == 0) m_entriesPerTarget.erase(it);
}

void Scheduler::sweep() {
    if (m_hasDead) {
        m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                      [this](const auto& t) {
                                          if (t->dead) forget(t->target);
                                          return t->dead;
                                      }),
                       m_timers.end());
        m_updaters.erase(std::remove_if(m_updaters.begin(), m_updaters.end(),
                                        [this](const auto& u) {
                                            if (u->dead) forget(u->target);
                                            return u->dead;
                                        }),
                         m_updaters.end());
        m_hasDead = false;
    }
    if (m_hasFresh) {
        for (auto& t : m_timers) t->fresh = false;
        for (auto& u : m_updaters) u->fresh = false;
        m_hasFresh = false;
    }
    if (m_updatersUnsorted) {
        std::stable_sort(m_updaters.begin(), m_updaters.end(),
                         [](const auto& a, const auto& b) { return a->priority < b->priority; });
        m_updatersUnsorted = false;
    }
}

void Scheduler::update(float dt) {
    if (m_updating) {
        log("Scheduler::update: called from inside a callback; ignored");
        return;
    }
    dt *= m_timeScale;
    m_updating = true;

    // Entries added during the loop land past `count` (or are marked fresh) and wait a frame;
    // removed ones are only marked and swept afterwards, so indices stay valid.
    size_t count = m_updaters.size();
    for (size_t i = 0; i < count; ++i) {
        Updater* u = m_updaters[i].get();
        if (u->dead || u->paused || u->fresh) continue;
        // Held in a local so that rescheduling from inside does not destroy the running function.
        std::function<void(float)> fn = std::move(u->update);
        fn(dt);
        if (!u->update) u->update = std::move(fn);
    }

    count = m_timers.size();
    for (size_t i = 0; i < count; ++i) {
        Timer* t = m_timers[i].get();
        if (t->dead || t->paused || t->fresh) continue;
        t->elapsed += dt;
        float due = t->useDelay ? t->delay : t->interval;
        if (t->elapsed + kTimeEpsilon < due) continue;

        float firedAfter = t->elapsed;
        float period = t->useDelay ? t->delay : t->interval;
        t->useDelay = false;
        t->elapsed = period > 0 ? t->elapsed - period : 0;
        // At most one firing per frame: time beyond one more period is dropped, not caught up.
        if (t->elapsed < 0 || t->elapsed + kTimeEpsilon >= t->interval) t->elapsed = 0;
        if (t->remaining == 0) {
            t->dead = true;
            m_hasDead = true;
        } else if (t->remaining != kRepeatForever) {
            --t->remaining;
        }

        unsigned int generation = t->generation;
        Callback cb = std::move(t->callback);
        cb(firedAfter);
        // Re-armed or unscheduled inside the callback: the new state stands.
        if (t->generation == generation && !t->dead) t->callback = std::move(cb);
    }

    sweep();
    m_updating = false;
    runMainThreadQueue();
}

void Scheduler::runMainThreadQueue() {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.empty()) return;
        m_running.swap(m_queue);
    }
    // Functions posted while these run wait for the next frame. Moved out first so that a
    // nested call (a function that runs the queue itself) finds an empty batch.
    std::vector<std::function<void()>> batch;
    batch.swap(m_running);
    // A worker's result (a picture decoded, an answer come) is something new to show.
    sceneChanged();
    for (auto& fn : batch) fn();
    batch.clear();
    if (m_running.empty()) m_running.swap(batch);  // keep the capacity for the next frame
}

}  // namespace engine
