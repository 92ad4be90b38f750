#pragma once
// The one thread that does the records' file work (opening and checking the records file, queries,
// inserts), so that no frame waits for a lock another program holds or for a slow disk. Work runs
// in the order it was posted; what it finds goes back to the main thread through the engine's
// scheduler. The thread starts with the first post and is never joined: it may be waiting for a
// lock when the process ends, which SQLite survives as it survives a kill.

#include <functional>

namespace RecordsWorker {

// Runs `work` on the worker after everything posted before. Any thread.
void post(std::function<void()> work);
// Runs `work` on the worker and waits for it; on the worker itself, runs it at once. Not from the
// main thread while the frames must go on.
void run(const std::function<void()>& work);
// Runs `then` on the main thread in the frame after `work` ran on the worker.
void post(std::function<void()> work, std::function<void()> then);
// Waits until everything posted so far has run (tests, and before the program closes).
void waitUntilIdle();
// True on the worker thread.
bool isWorkerThread();

}  // namespace RecordsWorker
