#pragma once
// The root of what the director shows: a node as large as the window. Of its children, those
// before the last visible one that covers the window (Node::coversWindow) are not drawn, nor the
// scene's own drawing: they would be painted over. They still run (actions, timers), but what
// changes in them draws no new frame (Node::changed).

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    // The last visible child that covers the window: nothing before it shows.
    size_t firstChildShown() const override;
    // A child drawn before a visible one that covers the window.
    bool hidesChild(const Node* child) const override;
};

}  // namespace engine
