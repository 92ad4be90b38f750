#pragma once
// What is on screen changed, or may have: a node moved or changed its look or its children, a
// picture's pixels or a label's text changed, a touch or key came, a worker's result arrived, the
// window changed. The director compares the count between frames and, where it draws only when
// something moved, draws the next frame. Safe on any thread.

#include <cstdint>

namespace engine {

void sceneChanged();
uint64_t sceneChangeCount();

}  // namespace engine
