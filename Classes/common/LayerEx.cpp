/*
 * Makes the layer through createAndInit, a friend that can reach the protected constructor.
 */
#include "Classes/common/LayerEx.h"

LayerEx* LayerEx::create() {
    return engine::createAndInit<LayerEx>();
}
