#include "Classes/common/WholeFrame.h"

using namespace engine;

Rect wholeFrame(const Rect& frame) {
    return Rect(static_cast<int>(frame.origin.x), static_cast<int>(frame.origin.y),
                static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
}
