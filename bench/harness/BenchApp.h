#pragma once
// The app around a benchmark: a temporary download folder and settings store, a recording host, an
// app of its own (its game state), the writing game in the game list and the course loaded through
// the hub, as the first main menu of a run leaves them. Create it after the FrameTimer (the course is scaled
// to the director's window). Also reads the process's resident size, for the memory benchmarks.

#include <memory>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "bench/harness/TempFolder.h"

namespace lianzi::bench {

class BenchApp {
public:
    BenchApp();
    ~BenchApp();
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;

    const std::string& folder() const { return m_dir; }
    // The saves of this run, as the app owns them.
    WordSaver& saver() { return *m_saver; }

    // Resident size of this process now, in MB (from /proc/self/statm); -1 when unreadable.
    static double residentMb();

private:
    AppDelegate m_app;  // its game state is the benchmark's
    TempFolder m_folder;
    std::string m_dir;
    std::unique_ptr<WordSaver> m_saver;
};

}  // namespace lianzi::bench
