/*
 * Routes raw touches and keys to registered listeners. A touch or key press builds a fresh
 * candidate list from the fixed-priority list and a walk of the running scene, then calls handlers
 * until one swallows the event. What a press leaves behind, the claimers of a touch or the hearers
 * of a key, is recorded and steers the later moves, ends and releases without another walk.
 * Handlers may add or remove listeners or dispatch again while they run, so dispatch works on
 * retained local copies and checks each listener again just before calling it.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Redraw.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// What a touch or key does shows in this frame, and wakes what rests on a screen left alone.
void inputCame() {
    // Runs at the start of each dispatch, before listeners are looked up, so input that nobody
    // claims still counts.
    sceneChanged();
    if (Director* director = Director::getInstanceIfExists()) director->noteInput();
}

}  // namespace

struct EventDispatcher::Impl {
    struct ActiveTouch {
        int id = 0;
        Touch* touch = nullptr;  // retained
        // Not retained: unregister() strikes a listener from these lists before it gives up the
        // registration's reference, so the pointers stay valid while they are stored here.
        std::vector<EventListenerTouchOneByOne*> claimers;
    };
    std::unordered_map<const Node*, std::vector<EventListener*>> nodeListeners;  // retained
    std::vector<EventListener*> fixed;  // retained, sorted by priority, then order of adding
    std::vector<ActiveTouch> touches;
    // Keys that are down, each with the listeners that heard its press (retained): its release
    // goes to them alone.
    struct PressedKey {
        KeyCode key;
        std::vector<EventListener*> heard;
    };
    std::vector<PressedKey> pressedKeys;
    std::vector<KeyCode> ignoredKeys;  // pressed while the screen was being replaced

    void forgetKey(KeyCode key) {
        for (auto it = pressedKeys.begin(); it != pressedKeys.end(); ++it) {
            if (it->key != key) continue;
            // The record leaves the table before the releases, because a release can delete a
            // listener, and whatever that destroys may call back into the dispatcher.
            std::vector<EventListener*> heard;
            heard.swap(it->heard);
            pressedKeys.erase(it);
            for (EventListener* l : heard) l->release();
            return;
        }
    }

    // The pointer goes stale as soon as touches grows or shrinks, so callers take what they need
    // from it before running handlers.
    ActiveTouch* findTouch(int id) {
        for (auto& t : touches) {
            if (t.id == id) return &t;
        }
        return nullptr;
    }
};

namespace {

// Holds a reference to each listener of a dispatch: a handler may remove (and so release) any of them.
class RetainedList {
public:
    // Refers to the caller's vector instead of copying it: the vector must be declared before this
    // object and stay unchanged while it lives, or the releases won't match the retains.
    explicit RetainedList(std::vector<EventListener*>& items) : m_items(items) {
        for (EventListener* l : m_items) l->retain();
    }
    ~RetainedList() {
        for (EventListener* l : m_items) l->release();
    }

private:
    std::vector<EventListener*>& m_items;
};

}  // namespace

EventDispatcher::EventDispatcher() : m_impl(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    // Removal gives up the registration references only; pressed-key records hold their own and
    // are drained separately below.
    removeAllEventListeners();
    while (!m_impl->pressedKeys.empty()) m_impl->forgetKey(m_impl->pressedKeys.front().key);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: listener or node missing");
        return;
    }
    if (listener->m_registered) {
        log("EventDispatcher: listener %p is already registered", static_cast<void*>(listener));
        return;
    }
    listener->retain();
    // The registered flag and the node pointer are the listener's half of the registration.
    // removeEventListener() reads them to find the container that holds it, so they must change
    // together with the container.
    listener->m_registered = true;
    listener->m_node = node;
    listener->m_fixedPriority = 0;
    m_impl->nodeListeners[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (listener->m_registered) {
        log("EventDispatcher: listener %p is already registered", static_cast<void*>(listener));
        return;
    }
    listener->retain();
    listener->m_registered = true;
    listener->m_node = nullptr;
    listener->m_fixedPriority = priority;
    auto& fixed = m_impl->fixed;
    // upper_bound finds the first listener with a greater priority, so equals keep their order of
    // adding: with -1, 0, 0, 5 in the list, a new 0 goes in at index 3, before the 5.
    auto pos = std::upper_bound(fixed.begin(), fixed.end(), priority,
                                [](int p, const EventListener* l) { return p < l->m_fixedPriority; });
    fixed.insert(pos, listener);
}

// Callers take the listener out of nodeListeners or fixed first. The release comes last since it
// may delete the listener, and clearing the flag makes a dispatch already under way skip it
// through canHear().
void EventDispatcher::unregister(EventListener* listener) {
    listener->m_registered = false;
    listener->m_node = nullptr;
    for (auto& t : m_impl->touches) {
        t.claimers.erase(std::remove(t.claimers.begin(), t.claimers.end(), listener), t.claimers.end());
    }
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->m_registered) return;
    // A null node marks a fixed-priority listener, so this pointer alone decides which container
    // to search.
    if (const Node* node = listener->m_node) {
        auto it = m_impl->nodeListeners.find(node);
        if (it != m_impl->nodeListeners.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), listener), v.end());
            // Dropping empty entries lets collectListeners() skip the scene walk when no node has
            // a listener.
            if (v.empty()) m_impl->nodeListeners.erase(it);
        }
    } else {
        auto& fixed = m_impl->fixed;
        fixed.erase(std::remove(fixed.begin(), fixed.end(), listener), fixed.end());
    }
    unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = m_impl->nodeListeners.find(node);
    if (it != m_impl->nodeListeners.end()) {
        std::vector<EventListener*> listeners;
        // Detached from the map before unregistering, so that code run by a release finds the map
        // consistent and can't disturb this loop.
        listeners.swap(it->second);
        m_impl->nodeListeners.erase(it);
        for (EventListener* l : listeners) unregister(l);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all;
    for (auto& entry : m_impl->nodeListeners) all.insert(all.end(), entry.second.begin(), entry.second.end());
    all.insert(all.end(), m_impl->fixed.begin(), m_impl->fixed.end());
    m_impl->nodeListeners.clear();
    m_impl->fixed.clear();
    // Touches in progress are dropped without a cancel call. Moving them out first also leaves
    // unregister() no claimer lists to search.
    std::vector<Impl::ActiveTouch> touches;
    touches.swap(m_impl->touches);
    for (EventListener* l : all) unregister(l);
    for (auto& t : touches) t.touch->release();
}

// Pausing is a flag on each listener, not a count: two pauses are undone by one resume. It reaches
// only listeners attached to the node at this moment; ones added later start with their own flag,
// and fixed-priority ones are untouched.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = m_impl->nodeListeners.find(node);
    if (it != m_impl->nodeListeners.end()) {
        for (EventListener* l : it->second) l->m_paused = true;
    }
    if (recursive) {
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = m_impl->nodeListeners.find(node);
    if (it != m_impl->nodeListeners.end()) {
        for (EventListener* l : it->second) l->m_paused = false;
    }
    if (recursive) {
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

namespace {

template <typename T>
bool matches(EventListener* l) {
    // The dispatch loops static_cast the collected listeners to the touch or keyboard type, which
    // is valid only because this test has filtered them.
    return dynamic_cast<T*>(l) != nullptr;
}

}  // namespace

// Appends in calling order: fixed priorities below 0, then the running scene front to back, then
// fixed priorities from 0 up. Enabled and paused states are left to canHear(), since a handler can
// change them midway through the dispatch.
void EventDispatcher::collectListeners(std::vector<EventListener*>& out, bool touch) const {
    auto wanted = [touch](EventListener* l) {
        return touch ? matches<EventListenerTouchOneByOne>(l) : matches<EventListenerKeyboard>(l);
    };
    const auto& fixed = m_impl->fixed;
    // Shared by both loops over fixed: with priorities -5, 0, 3 the first loop stops at 1, and the
    // last one resumes there after the scene.
    size_t i = 0;
    for (; i < fixed.size() && fixed[i]->m_fixedPriority < 0; ++i) {
        if (wanted(fixed[i])) out.push_back(fixed[i]);
    }

    Director* director = Director::getInstanceIfExists();
    Node* root = director ? director->getRunningScene() : nullptr;
    if (root && !m_impl->nodeListeners.empty()) {
        // Front-most first: the exact reverse of Node::visit (children z >= 0 last to first, the
        // node itself, then children z < 0 last to first).
        const auto& map = m_impl->nodeListeners;
        // The lambda receives itself as self in order to recurse. For children with z -1, 0, 2,
        // split is 1, so the order is the z 2 subtree, the z 0 subtree, the node, then the z -1
        // subtree. This relies on negative children coming first in the list.
        auto walk = [&](auto& self, const Node* node) -> void {
            const auto& kids = node->getChildren();
            size_t split = 0;
            while (split < kids.size() && kids[split]->getLocalZOrder() < 0) ++split;
            for (size_t k = kids.size(); k-- > split;) self(self, kids[k]);
            auto it = map.find(node);
            if (it != map.end()) {
                for (EventListener* l : it->second) {
                    if (wanted(l)) out.push_back(l);
                }
            }
            for (size_t k = split; k-- > 0;) self(self, kids[k]);
        };
        walk(walk, root);
    }

    for (; i < fixed.size(); ++i) {
        if (wanted(fixed[i])) out.push_back(fixed[i]);
    }
}

namespace {

bool canHear(const EventListener* l) {
    // Registration is tested first; a listener removed earlier in the same dispatch is still alive
    // through RetainedList but must not be called.
    if (!l->isRegistered() || !l->isEnabled() || l->isPaused()) return false;
    const Node* node = l->getSceneGraphNode();
    return !node || node->isRunning();
}

// Runs a handler with its listener's node held: a handler that removes its own node (a dialog
// closing itself) may still touch the node's members before it returns.
template <typename Call>
auto withNodeHeld(const EventListener* l, Call call) {
    Node* node = l->getSceneGraphNode();
    if (node) node->retain();
    // A destructor does the release so that it happens after call() has produced its result,
    // whether that is a bool or void.
    struct Release {
        Node* node;
        ~Release() {
            if (node) node->release();
        }
    } release{node};
    return call();
}

}  // namespace

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    inputCame();
    // A touch id that is still down lost its end on the way: cancel it for its claimers first.
    if (m_impl->findTouch(id)) dispatchTouchCancelled(id, location);
    // A screen that is being replaced takes no new touch: a press that comes before the new screen
    // shows must not act on the one that is leaving.
    if (Director* director = Director::getInstanceIfExists(); director && director->isChangingScene()) return;

    std::vector<EventListener*> listeners;
    collectListeners(listeners, true);
    RetainedList hold(listeners);

    // Starts with one reference, owned by this function, which is either released below when
    // nobody claims the touch or passed on to the ActiveTouch record.
    Touch* touch = new Touch();
    touch->setTouchInfo(id, location);
    std::vector<EventListenerTouchOneByOne*> claimers;
    for (EventListener* l : listeners) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        if (!canHear(t) || !t->onTouchBegan) continue;
        // A listener that declines the touch doesn't stop the search, even if it is set to
        // swallow; only a claim can.
        if (!withNodeHeld(t, [&] { return t->onTouchBegan(touch); })) continue;
        claimers.push_back(t);
        if (t->isSwallowTouches()) break;
    }
    // A claimer may have been removed by a later handler of this same dispatch.
    claimers.erase(std::remove_if(claimers.begin(), claimers.end(),
                                  [](EventListenerTouchOneByOne* t) { return !t->isRegistered(); }),
                   claimers.end());
    // The second test covers a handler that dispatched a began for the same id: the touch stored
    // by that inner call stays, and this one is dropped to keep ids unique.
    if (claimers.empty() || m_impl->findTouch(id)) {
        touch->release();
        return;
    }
    Impl::ActiveTouch active;
    active.id = id;
    active.touch = touch;
    active.claimers = std::move(claimers);
    m_impl->touches.push_back(std::move(active));
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    inputCame();
    Impl::ActiveTouch* active = m_impl->findTouch(id);
    if (!active) return;
    Touch* touch = active->touch;
    touch->setTouchInfo(id, location);
    // Copied because a handler that removes a listener edits the claimers of the stored record
    // through unregister().
    std::vector<EventListener*> listeners(active->claimers.begin(), active->claimers.end());
    RetainedList hold(listeners);
    // A handler may end this touch or remove all listeners, which releases the record's reference;
    // this one keeps the touch alive until the loop is done.
    touch->retain();
    for (EventListener* l : listeners) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        if (!canHear(t) || !t->onTouchMoved) continue;
        withNodeHeld(t, [&] { t->onTouchMoved(touch); });
    }
    touch->release();
}

namespace {
enum class TouchEnd { Ended, Cancelled };
}

static void deliverEnd(std::vector<EventListener*>& listeners, Touch* touch, TouchEnd how) {
    for (EventListener* l : listeners) {
        auto* t = static_cast<EventListenerTouchOneByOne*>(l);
        if (!canHear(t)) continue;
        auto& handler = how == TouchEnd::Ended ? t->onTouchEnded : t->onTouchCancelled;
        if (handler) withNodeHeld(t, [&] { handler(touch); });
    }
}

void EventDispatcher::endTouch(int id, const Vec2& location, bool cancelled) {
    auto& touches = m_impl->touches;
    auto it =
        std::find_if(touches.begin(), touches.end(), [id](const Impl::ActiveTouch& t) { return t.id == id; });
    if (it == touches.end()) return;
    // The record is taken out before handlers run, so a handler that ends or cancels the same id
    // again finds nothing and each touch ends once.
    Impl::ActiveTouch active = std::move(*it);
    touches.erase(it);
    // Updated before delivery, so the handlers see the final position, and a last jump counts
    // towards the travel that isTap() measures.
    active.touch->setTouchInfo(id, location);
    std::vector<EventListener*> listeners(active.claimers.begin(), active.claimers.end());
    RetainedList hold(listeners);
    deliverEnd(listeners, active.touch, cancelled ? TouchEnd::Cancelled : TouchEnd::Ended);
    active.touch->release();
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    inputCame();
    endTouch(id, location, false);
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    inputCame();
    endTouch(id, location, true);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    inputCame();
    std::vector<EventListener*> listeners;
    auto record = std::find_if(m_impl->pressedKeys.begin(), m_impl->pressedKeys.end(),
                               [key](const Impl::PressedKey& k) { return k.key == key; });
    // Worked out now, while the record iterator is valid; handlers may change pressedKeys later.
    const bool releaseOfAPress = !pressed && record != m_impl->pressedKeys.end();
    // As for touches: a key that goes down while the screen is being replaced is not heard, and
    // neither is its release (the back key acts on release).
    if (pressed) {
        Director* director = Director::getInstanceIfExists();
        if (director && director->isChangingScene()) {
            // Drops the record of an earlier press of this key, so the listeners that heard it
            // aren't left waiting on a release that will be ignored.
            m_impl->forgetKey(key);
            m_impl->ignoredKeys.push_back(key);
            return;
        }
    } else {
        auto ignored = std::find(m_impl->ignoredKeys.begin(), m_impl->ignoredKeys.end(), key);
        if (ignored != m_impl->ignoredKeys.end()) {
            m_impl->ignoredKeys.erase(ignored);
            return;
        }
    }
    if (releaseOfAPress) {
        // A press and its release act once, where the key went down: a screen that came up in
        // between (the press may have opened it) does not hear the release.
        listeners = record->heard;
    } else {
        collectListeners(listeners, false);
    }
    RetainedList hold(listeners);
    std::vector<EventListener*> heard;
    for (EventListener* l : listeners) {
        auto* k = static_cast<EventListenerKeyboard*>(l);
        if (!canHear(k)) continue;
        // Counted as heard even without an onKeyPressed handler, so a listener that sets only
        // onKeyReleased still gets the release. Swallowing likewise needs no handler.
        heard.push_back(l);
        auto& handler = pressed ? k->onKeyPressed : k->onKeyReleased;
        if (handler) withNodeHeld(k, [&] { handler(key); });
        if (k->isSwallowKeys()) break;
    }
    // Clears the record on a release, and on a repeated press replaces the old one, leaving at
    // most one record per key. It waits until after the loop because handlers may have dispatched
    // the same key themselves.
    m_impl->forgetKey(key);
    if (pressed) {
        // The record outlives this call and unregister() doesn't search it, so it needs references
        // of its own; a listener removed before the release is then skipped by canHear().
        for (EventListener* l : heard) l->retain();
        m_impl->pressedKeys.push_back(Impl::PressedKey{key, std::move(heard)});
    }
}

void EventDispatcher::dispatchKeyPressed(KeyCode key) {
    dispatchKey(key, true);
}

void EventDispatcher::dispatchKeyReleased(KeyCode key) {
    dispatchKey(key, false);
}

}  // namespace engine
