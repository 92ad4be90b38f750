#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

struct ActionManager::Entry {
    Node* target = nullptr;
    std::vector<Action*> actions;  // retained; nullptr once removed during an update
    bool paused = false;
    bool fresh = false;  // actions added during this update wait a frame
    size_t freshFrom = 0;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    std::vector<std::unique_ptr<Entry>> entries;
    entries.swap(m_entries);
    for (auto& e : entries) {
        for (Action* a : e->actions) {
            if (a) a->release();
        }
    }
}

ActionManager::Entry* ActionManager::findEntry(const Node* target) const {
    for (const auto& e : m_entries) {
        if (e->target == target) return e.get();
    }
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // An action keeps the state of one run; running it on a second node would corrupt the first.
    if (action->getTarget()) {
        log("ActionManager::addAction: action %p is already running; run a clone instead",
            static_cast<void*>(action));
        return;
    }
    Entry* e = findEntry(target);
    if (!e) {
        m_entries.push_back(std::make_unique<Entry>());
        e = m_entries.back().get();
        e->target = target;
        e->paused = paused;
    }
    if (m_updating && !e->fresh) {
        e->fresh = true;
        e->freshFrom = e->actions.size();
    }
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& e : m_entries) {
        auto it = std::find(e->actions.begin(), e->actions.end(), action);
        if (it == e->actions.end()) continue;
        *it = nullptr;
        action->stop();
        action->release();
        if (!m_updating) sweep();
        return;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = findEntry(target);
    if (!e) return;
    // The entry is forgotten at once: the node may be on its way out, and a new node at the same
    // address must not inherit it.
    e->target = nullptr;
    for (Action*& a : e->actions) {
        if (!a) continue;
        Action* old = a;
        a = nullptr;
        old->stop();
        old->release();
    }
    if (!m_updating) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = findEntry(target);
    if (!e) return;
    for (Action*& a : e->actions) {
        if (a && a->getTag() == tag) {
            Action* old = a;
            a = nullptr;
            old->stop();
            old->release();
            break;
        }
    }
    if (!m_updating) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = findEntry(target);
    if (!e) return nullptr;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag) return a;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = findEntry(target);
    if (!e) return 0;
    return static_cast<size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = findEntry(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = findEntry(target)) e->paused = false;
}

void ActionManager::sweep() {
    for (auto& e : m_entries) {
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        e->fresh = false;
    }
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->actions.empty(); }),
        m_entries.end());
}

void ActionManager::update(float dt) {
    if (m_updating) return;
    m_updating = true;
    size_t entryCount = m_entries.size();
    for (size_t i = 0; i < entryCount; ++i) {
        Entry* e = m_entries[i].get();
        if (e->paused || !e->target) continue;
        size_t actionCount = e->fresh ? e->freshFrom : e->actions.size();
        if (actionCount == 0) continue;
        // A callback may remove the node from its parent (its last owner) or stop the action that
        // is running: both stay alive until this step is over.
        Node* target = e->target;
        target->retain();
        for (size_t j = 0; j < actionCount && j < e->actions.size(); ++j) {
            Action* a = e->actions[j];
            if (!a) continue;
            a->retain();
            a->step(dt);
            if (e->actions[j] == a && a->isDone()) {
                a->stop();
                e->actions[j] = nullptr;
                a->release();
            }
            a->release();
            if (e->paused) break;
        }
        // The node's destructor may run here; it clears this entry through removeAllActionsFromTarget.
        target->release();
    }
    sweep();
    m_updating = false;
}

}  // namespace engine
