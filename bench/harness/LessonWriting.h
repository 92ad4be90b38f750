#pragma once
// A child writing in the real lesson, for the benchmarks: each stroke traced along its tested
// markers (a point every 8 pixels), one point a frame, as the host hands touches over.

#include <vector>

#include "engine/base/Types.h"

class UIViewXuehanzi;

namespace lianzi::bench {

// The current stroke's path along its tested markers, in window coordinates.
std::vector<engine::Vec2> strokePath(UIViewXuehanzi* lesson);

// Writes every stroke of the lesson's current writing, a frame a point; the last stroke's end is
// handed over without a frame of its own (the caller's next frame takes it). False when a stroke
// had no markers.
bool writeAllStrokes(UIViewXuehanzi* lesson);

// Whether the writing sheet shows.
bool sheetShows();

// One lesson as a child goes through its last writing: opened through the hub as the grid opens it,
// the third writing traced stroke by stroke, the reward, the save (its worker given real time), the
// writing sheet, its pictures decoded and ten of its frames. False when a stage did not come.
bool writeAndSave(int level);

// Steps frames until `done` holds or `maxFrames` have run; false then.
template <typename Done>
bool framesUntil(Done done, int maxFrames);

// Heap in use by the allocator now, in MB (mallinfo2: allocated blocks, mapped ones included):
// unlike the resident size it does not move with what the kernel has or has not taken back.
double heapInUseMb();

}  // namespace lianzi::bench

#include "engine/scene/Director.h"

template <typename Done>
bool lianzi::bench::framesUntil(Done done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine::Director::getInstance()->step(1.0f / 60);
    }
    return done();
}
