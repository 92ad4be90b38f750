#pragma once
// A full-window node that positions by its bottom-left corner; screens derive from it.

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace engine
