/*
 * Creates autoreleased tab records whose title stays empty until setTitle is called.
 */
#include "Classes/common/SegmentItemInfo.h"

SegmentItemInfo* SegmentItemInfo::create() {
    return engine::createAndInit<SegmentItemInfo>();
}
