#pragma once
// Finding a node by its type in a tree or in the running scene, depth first, front to back in each
// node's child order. For drivers and tests that act on a screen from outside (the tour, the
// browser probe): the app itself keeps pointers to what it built.

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

// The first node of type T in `node`'s tree (`node` included), or null.
template <typename T>
T* findNodeOfType(Node* node) {
    if (!node) return nullptr;
    if (auto* hit = dynamic_cast<T*>(node)) return hit;
    for (Node* child : node->getChildren())
        if (T* hit = findNodeOfType<T>(child)) return hit;
    return nullptr;
}

// The first node of type T in the running scene, or null when none runs.
template <typename T>
T* findInRunningScene() {
    return findNodeOfType<T>(Director::getInstance()->getRunningScene());
}

}  // namespace engine
