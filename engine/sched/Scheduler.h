#pragma once
// Runs timers and per-frame updates from the director's dt, and a queue of functions posted from
// any thread that it runs on the main thread once per frame. Time comes only from update(dt).

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned int kRepeatForever = 0xffffffffu;

    Scheduler();
    ~Scheduler();

    // Timer: fires after `delay` (or after the first `interval` when delay is 0), then every
    // `interval` seconds (interval 0 = every frame), `repeat` more times (kRepeatForever for no
    // end). A timer fires at most once per frame; its callback gets the seconds since it last
    // fired. Scheduling an existing (target, key) again re-arms it with the new values. Safe to
    // call from inside any callback (also the timer's own); a timer armed during a frame first
    // counts time in the next frame.
    void schedule(Callback callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void scheduleOnce(Callback callback, void* target, float delay, const std::string& key) {
        schedule(std::move(callback), target, 0.0f, 0, delay, false, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // Per-frame update of a target, called before timers, lower priority first.
    void scheduleUpdate(void* target, int priority, bool paused, std::function<void(float)> update);
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Thread-safe: runs `fn` on the main thread during the next update().
    void performFunctionInMainThread(std::function<void()> fn);

    // One frame: updates, timers, then the functions posted from other threads.
    void update(float dt);
    // Only the functions posted from other threads (the director while the frame loop is stopped).
    void runMainThreadQueue();

    float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float s) { m_timeScale = s; }

private:
    struct Timer;
    struct Updater;
    Timer* findTimer(const std::string& key, void* target) const;
    Updater* findUpdater(void* target) const;
    void sweep();
    void forget(void* target);

    std::vector<std::unique_ptr<Timer>> m_timers;
    std::vector<std::unique_ptr<Updater>> m_updaters;
    bool m_updatersUnsorted = false;
    bool m_hasDead = false, m_hasFresh = false;
    std::unordered_set<void*> m_pausedTargets;
    // Timers and updaters per target, so that the many targets without any (nodes entering and
    // leaving the stage) cost a lookup, not a scan.
    std::unordered_map<void*, unsigned int> m_entriesPerTarget;
    std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;    // guarded by m_queueMutex
    std::vector<std::function<void()>> m_running;  // the batch being run (main thread only)
    float m_timeScale = 1.0f;
    bool m_updating = false;
};

}  // namespace engine
