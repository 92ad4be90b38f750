#pragma once
// Runs every node's actions each frame; the director's scheduler updates it. Holds a reference to
// each action, not to the node: a node's destructor removes its actions. Actions started during
// update() are first stepped in the next frame. Removing an action calls its stop() (also while it
// runs: a callback inside a sequence that stops the sequence ends it there).

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    struct Entry;
    Entry* findEntry(const Node* target) const;
    void sweep();

    std::vector<std::unique_ptr<Entry>> m_entries;
    bool m_updating = false;
};

}  // namespace engine
