/*
 * Counts changes in one atomic number; relaxed ordering loses no increment but orders no other
 * memory.
 */
#include "engine/scene/Redraw.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_changes{0};
}  // namespace

void sceneChanged() {
    g_changes.fetch_add(1, std::memory_order_relaxed);
}

uint64_t sceneChangeCount() {
    return g_changes.load(std::memory_order_relaxed);
}

}  // namespace engine
