/*
 * Runs posted work items one after another on a single detached thread. Each post puts a function
 * in a mutex-guarded queue and wakes the loop, which takes items from the front and runs them with
 * the mutex released. The blocking calls build on the same queue and test first whether they are
 * on the worker itself, where waiting would never end.
 */
#include "Classes/model/RecordsWorker.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"

namespace {

struct Worker {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;  // guarded by mutex
    bool started = false;                     // guarded by mutex
    bool busy = false;                        // guarded by mutex: a work item is running
    std::thread::id id;
};

// Never destroyed: the thread may still run while the process exits. A child made by fork has no
// worker thread (and perhaps a mutex held by one): it starts afresh.
Worker* s_worker = nullptr;
Worker& worker() {
    static bool once = [] {
        s_worker = new Worker();
        pthread_atfork(nullptr, nullptr, [] { s_worker = new Worker(); });
        return true;
    }();
    (void)once;
    return *s_worker;
}

void loop() {
    Worker& w = worker();
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(w.mutex);
            w.changed.wait(lock, [&w] { return !w.queue.empty(); });
            work = std::move(w.queue.front());
            w.queue.pop_front();
            // Set under the same lock as the pop, so waitUntilIdle cannot see an empty queue while
            // the item just taken has yet to run.
            w.busy = true;
        }
        // Runs without the lock, so the work may itself call post or isWorkerThread, which take
        // the mutex.
        work();
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            w.busy = false;
        }
        w.changed.notify_all();
    }
}

}  // namespace

namespace RecordsWorker {

void post(std::function<void()> work) {
    Worker& w = worker();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.queue.push_back(std::move(work));
        // The new thread's loop needs this mutex before it can take work, so `id` is set before
        // the first item runs.
        if (!w.started) {
            w.started = true;
            std::thread thread(loop);
            w.id = thread.get_id();
            thread.detach();
        }
    }
    // Idle waiters share this condition variable with the loop; waking just one thread could pick
    // a waiter and leave the item lying.
    w.changed.notify_all();
}

void post(std::function<void()> work, std::function<void()> then) {
    post([work = std::move(work), then = std::move(then)]() mutable {
        work();
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(then));
    });
}

bool isWorkerThread() {
    Worker& w = worker();
    std::lock_guard<std::mutex> lock(w.mutex);
    return w.started && std::this_thread::get_id() == w.id;
}

void run(const std::function<void()>& work) {
    if (isWorkerThread()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    post([&] {
        work();
        // Notifying under the lock keeps the caller from returning, and destroying these stack
        // objects, while `done` is still in use.
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
}

void waitUntilIdle() {
    if (isWorkerThread()) return;
    Worker& w = worker();
    std::unique_lock<std::mutex> lock(w.mutex);
    w.changed.wait(lock, [&w] { return w.queue.empty() && !w.busy; });
}

}  // namespace RecordsWorker
