/*
 * Creates empty entry records through createAndInit, because the constructor is protected.
 */
#include "Classes/scene/VideoInfo.h"

using namespace engine;

VideoInfo* VideoInfo::create() {
    return createAndInit<VideoInfo>();
}
