#include "Classes/model/PicInfo.h"

using namespace engine;

PicInfo* PicInfo::create() {
    return createAndInit<PicInfo>();
}
