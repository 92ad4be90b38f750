/*
 * Cuts frames to whole numbers and places views at them.
 */
#include "Classes/common/WholeFrame.h"

#include "engine/scene/Node.h"

using namespace engine;

Rect wholeFrame(const Rect& frame) {
    // Each value is cut alone: x 10.6 with width 20.6 ends at 30, not 31.
    return Rect(static_cast<int>(frame.origin.x), static_cast<int>(frame.origin.y),
                static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
}

Rect placeAtWholeFrame(Node* view, const Rect& frame) {
    const Rect whole = wholeFrame(frame);
    view->setPosition(whole.origin);
    view->setContentSize(whole.size);
    return whole;
}
