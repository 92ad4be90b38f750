#pragma once
// Node helpers shared by the screens: fitting a node over the window and the two card flips.

#include <functional>

namespace engine {
class Node;
}

// Stretches `node` over the whole window without keeping its aspect ratio: scale from its content
// size when that has both sides, then content size = window size. For backgrounds anchored at
// (0, 0) and placed at (0, 0).
void setNodeFitWin(engine::Node* node);

// Covers the whole window with `node` keeping its aspect ratio: one scale, the larger of the two
// that fit its width and its height, and the node centred, so the overflowing sides are cut off
// evenly. On a window of the picture's own shape it is what setNodeFitWin gives. For background
// pictures anchored at (0, 0); a node without content size is left alone.
void setNodeCoverWin(engine::Node* node);

// A card flip of `duration` seconds about the vertical axis (X) or the horizontal one (Y): the
// node turns edge-on in the first half and back in the second; `callback` runs when the turn back
// ends. The callback may be empty.
void runActionFlipX(engine::Node* node, float duration, std::function<void()> callback);
void runActionFlipY(engine::Node* node, float duration, std::function<void()> callback);
// runActionFlipX when `aboutVerticalAxis`, else runActionFlipY.
void runActionFlip(engine::Node* node, float duration, bool aboutVerticalAxis,
                   std::function<void()> callback);

// Takes off what a card flip leaves on `node` (its rotation and additional transform), so a flip cut
// short leaves the node flat. A null node is ignored.
void settleFlip(engine::Node* node);
