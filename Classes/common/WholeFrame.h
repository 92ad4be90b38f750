#pragma once
// Frames of the views in whole window units, as their layout and hit tests expect.

#include "engine/base/Types.h"

namespace engine {
class Node;
}

// `frame` with each of x, y, width and height cut to a whole number toward zero (so -0.5 becomes 0,
// not -1), the way every view keeps the frame it is created with.
engine::Rect wholeFrame(const engine::Rect& frame);

// Puts `view` at wholeFrame(frame): its position the frame's origin, its content size the frame's
// size. Returns that whole frame, for the view to keep.
engine::Rect placeAtWholeFrame(engine::Node* view, const engine::Rect& frame);
