/*
 * Keeps a tree of retained children and drives their entering, leaving, timers, actions and
 * drawing. The transform setters store fields and report a change; matrices are computed from
 * those fields on request, with no cache to invalidate. A child added to a running node enters at
 * once, and a removed one exits while its parent pointer is still set; entering and leaving resume
 * and pause what the scheduler and the action manager hold for the node. Adding and reordering
 * only mark the child list dirty, and visit(), getChildren() and findDescendantByName() sort it
 * before reading.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Redraw.h"
#include "engine/sched/Scheduler.h"

namespace engine {

namespace {
// One counter serves all parents, since only the relative order among siblings matters. It is
// incremented before use, so 0 means a node was never added.
unsigned long g_orderOfArrival = 0;

constexpr float kPi = 3.14159265358979323846f;

// Children are visited through a retained copy where callbacks run (enter, exit, cleanup): a
// callback may remove or add siblings.
template <typename Fn>
void forEachChildSafely(const std::vector<Node*>& children, const Node* parent, Fn fn) {
    if (children.empty()) return;
    std::vector<Node*> copy(children);
    for (Node* c : copy) c->retain();
    for (Node* c : copy) {
        // The retained copy keeps every pointer valid, but a child that an earlier callback
        // removed has another parent or none by now and is skipped. Children added meanwhile are
        // not in the copy.
        if (c->getParent() == parent) fn(c);
    }
    for (Node* c : copy) c->release();
}
}  // namespace

Node* Node::create() {
    Node* n = new Node();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    // The caller must retain the node or add it to a parent before the release pool drains, or it
    // is destroyed.
    n->autorelease();
    return n;
}

Node::Node() = default;

Node::~Node() {
    // Timers and actions are filed under this raw pointer, and the timer closures capture it
    // without owning it, so they have to go before the memory does.
    if (Director* d = Director::getInstanceIfExists()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    std::vector<Node*> children;
    children.swap(m_children);
    for (Node* c : children) {
        // A child that someone else still retains outlives this node, so its link to the dying
        // parent is cut first.
        c->m_parent = nullptr;
        c->release();
    }
}

Scheduler* Node::scheduler() const {
    return Director::getInstance()->getScheduler();
}

ActionManager* Node::actionManager() const {
    return Director::getInstance()->getActionManager();
}

// ---- Transform -------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    // The early return on an equal value, here and in the setters below, keeps a repeated set from
    // causing a frame when frames are drawn only on change.
    if (m_position == position) return;
    m_position = position;
    changed();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (m_anchorPoint == anchor) return;
    m_anchorPoint = anchor;
    changed();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (m_ignoreAnchor == ignore) return;
    m_ignoreAnchor = ignore;
    changed();
}

void Node::setContentSize(const Size& size) {
    if (m_contentSize.width == size.width && m_contentSize.height == size.height) return;
    m_contentSize = size;
    changed();
}

void Node::setScaleX(float s) {
    if (m_scaleX == s) return;
    m_scaleX = s;
    changed();
}

void Node::setScaleY(float s) {
    if (m_scaleY == s) return;
    m_scaleY = s;
    changed();
}

void Node::setRotation(float degrees) {
    if (m_rotation == degrees) return;
    m_rotation = degrees;
    changed();
}

void Node::setAdditionalTransform(const AffineTransform* transform) {
    // There is no comparison here: each call counts as a change, even one that clears what is
    // already clear.
    changed();
    if (transform) {
        m_additionalTransform = *transform;
        m_hasAdditionalTransform = true;
    } else {
        m_additionalTransform = AffineTransform::IDENTITY;
        m_hasAdditionalTransform = false;
    }
}

AffineTransform Node::getOwnTransform() const {
    // parent <- translate(position) <- rotate(clockwise) <- scale <- translate(-anchor)
    float cosR = 1, sinR = 0;
    if (m_rotation != 0) {
        // The angle is negated because y points up and positive degrees turn clockwise: 90 gives
        // cos 0 and sin -1, which sends the x axis to (0, -1), straight down.
        float radians = -m_rotation * kPi / 180.0f;
        cosR = std::cos(radians);
        sinR = std::sin(radians);
    }
    AffineTransform t;
    t.a = cosR * m_scaleX;
    t.b = sinR * m_scaleX;
    t.c = -sinR * m_scaleY;
    t.d = cosR * m_scaleY;
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 origin = m_position;
    // Ignoring the anchor for position: the position is where the node's (0, 0) goes while it is
    // neither scaled nor rotated; scaling and rotation still turn about the anchor.
    if (m_ignoreAnchor) origin += anchor;
    // The translation is chosen so that the anchor lands on origin. For a 100x50 node with anchor
    // (0.5, 0.5), scale 2 and position (200, 100), the anchor is (50, 25) and tx, ty are 100, 50.
    // With the anchor ignored, origin becomes (250, 125) and they are 150, 75.
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getNodeToParentTransform() const {
    AffineTransform own = getOwnTransform();
    // The right operand of concat applies first: own transform, then the additional one in the
    // parent's space.
    return m_hasAdditionalTransform ? m_additionalTransform.concat(own) : own;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so the innermost transform applies first. The cost grows
    // with the depth of the node.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    // Only the content size counts; children that stick out of it do not enlarge the box.
    return rectApplyTransform(Rect(0, 0, m_contentSize.width, m_contentSize.height),
                              getNodeToParentTransform());
}

// ---- Tree ------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    if (child) addChild(child, child->m_localZOrder, child->m_tag);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->m_tag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) {
        log("Node::addChild: invalid child");
        return;
    }
    // A child is never moved implicitly: it must be removed from its old parent first, otherwise
    // the call logs and changes nothing.
    if (child->m_parent) {
        log("Node::addChild: child already has a parent");
        return;
    }
    child->retain();
    child->m_parent = this;
    child->m_localZOrder = localZOrder;
    child->m_tag = tag;
    child->m_orderOfArrival = ++g_orderOfArrival;
    // Appending keeps a sorted list sorted unless the last child has a higher z. With z 0, 0, 5,
    // adding another 5 needs no sort, while adding 3 does. A flag already set stays set.
    if (!m_children.empty() && m_children.back()->m_localZOrder > localZOrder) m_childrenDirty = true;
    m_children.push_back(child);
    changed();
    // The child is linked before it enters, so its callbacks can already reach the parent. No
    // scene transition is awaited here, so the second callback follows directly.
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->m_parent != this) return;
    // While removeAllChildrenWithCleanup() runs, a child still names this node as parent but is no
    // longer in the list. Returning here keeps an exit callback that removes its own node from
    // exiting and releasing it twice.
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) return;
    child->retain();  // its exit callbacks may drop the last other reference
    if (child->m_running) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have removed the child already.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
        child->m_parent = nullptr;
        child->release();
        changed();
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // The list is emptied before any callback runs, so children that a callback adds go into the
    // fresh list and stay.
    children.swap(m_children);
    m_childrenDirty = false;
    if (!children.empty()) changed();
    for (Node* c : children) {
        if (c->m_running) c->onExit();
        if (cleanup) c->cleanup();
        c->m_parent = nullptr;
    }
    // Releasing waits until all have exited, so one child's callback can still touch a sibling.
    for (Node* c : children) c->release();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // This may destroy the node if the parent held the last reference; the caller must not use it
    // afterwards unless it retained it.
    if (m_parent) m_parent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Only direct children are searched, in stored order without sorting, so among duplicate tags
    // the first one stored wins.
    for (Node* c : m_children) {
        if (c->m_tag == tag) return c;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : m_children) {
        if (c->m_name == name) return c;
    }
    return nullptr;
}

Node* Node::findDescendantByName(const std::string& name) const {
    sortChildrenIfNeeded();
    for (Node* c : m_children) {
        // A child is tested before its own subtree, and that subtree before the next sibling; the
        // starting node itself is not tested.
        if (c->m_name == name) return c;
        if (Node* found = c->findDescendantByName(name)) return found;
    }
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    // This is the live list, not a copy: adding or removing children while iterating over it
    // invalidates the iteration.
    return m_children;
}

void Node::sortChildrenIfNeeded() const {
    if (!m_childrenDirty) return;
    // std::sort is not stable, but arrival numbers are unique, so siblings of equal z still come
    // out in a fixed order.
    std::sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_childrenDirty = false;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->m_parent != this) return;
    // A reordered child goes after its new siblings of the same z, as if just added.
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = ++g_orderOfArrival;
    m_childrenDirty = true;
    changed();
}

void Node::setLocalZOrder(int z) {
    if (m_parent) {
        // Even an unchanged z moves the node: with A and B both at 0, setting A to 0 again draws
        // it after B. A node without a parent just stores the value, which addChild(child) then
        // uses.
        m_parent->reorderChild(this, z);
    } else {
        m_localZOrder = z;
    }
}

// ---- Life ------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are visited, so that a child added by a callback is entered by
    // addChild() itself.
    m_running = true;
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
    forEachChildSafely(m_children, this, [](Node* c) {
        // A callback may have removed and added this child again, in which case it has already
        // entered.
        if (!c->m_running) c->onEnter();
    });
    if (m_onEnterCallback) m_onEnterCallback();
}

void Node::onExit() {
    m_running = false;
    // Timers and actions are paused, not dropped, so a node removed without cleanup carries on
    // from there when it enters again.
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
    forEachChildSafely(m_children, this, [](Node* c) {
        if (c->m_running) c->onExit();
    });
    if (m_onExitCallback) m_onExitCallback();
}

void Node::cleanup() {
    // Event listeners stay: a panel closed with cleanup and shown again must still take its
    // touches. They are not asked while the node is off the stage and go with the node's destructor.
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSafely(m_children, this, [](Node* c) { c->cleanup(); });
}

// ---- Actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running the action is added paused, and onEnter() resumes it; the
    // timers below follow the same rule.
    actionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() {
    actionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return actionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- Timers ----------------------------------------------------------------------------------

// The node is held while its callback runs: a callback that removes its own node from the tree
// (its last owner) may still touch the node's members before it returns.
namespace {
std::function<void(float)> holdingNode(Node* node, std::function<void(float)> callback) {
    // The closure holds a plain pointer and retains only during the call; a reference held for the
    // timer's whole life would keep the node from being destroyed while scheduled.
    return [node, callback = std::move(callback)](float dt) {
        node->retain();
        callback(dt);
        node->release();
    };
}
}  // namespace

void Node::scheduleUpdate() {
    scheduler()->scheduleUpdate(this, 0, !m_running, [this](float dt) {
        retain();
        update(dt);
        // This may destroy the node, so nothing after it may touch a member.
        release();
    });
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // An empty std::function would throw when called, so it is never scheduled.
    if (!callback) return;
    scheduler()->schedule(holdingNode(this, std::move(callback)), this, interval, Scheduler::kRepeatForever,
                          0.0f, !m_running, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    if (!callback) return;
    scheduler()->schedule(holdingNode(this, std::move(callback)), this, interval, repeat, delay, !m_running,
                          key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    if (!callback) return;
    scheduler()->schedule(holdingNode(this, std::move(callback)), this, 0.0f, 0, delay, !m_running, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}

// ---- Drawing ---------------------------------------------------------------------------------

bool Node::isHiddenUnderCover() const {
    // The scene's child this node lies in, and the scene.
    const Node* top = this;
    while (top->m_parent && top->m_parent->m_parent) top = top->m_parent;
    // The climb stops at the root's direct child: for a label in a button in a panel of a scene,
    // the scene is asked about the panel. The root itself, or a node without a parent, counts as
    // not hidden.
    return top->m_parent && top->m_parent->hidesChild(top);
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!m_visible) return;
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    // Adding 127 rounds to nearest: 200 and 150 give 30127 / 255 = 118, where plain truncation
    // would give 117. Two values of 255 still give 255.
    auto displayed = static_cast<uint8_t>((static_cast<unsigned>(parentOpacity) * m_opacity + 127) / 255);
    uint8_t childOpacity = m_cascadeOpacity ? displayed : 255;
    // Sorting has to come first, because firstChildShown() returns an index into the sorted list.
    sortChildrenIfNeeded();
    const size_t first = firstChildShown();
    size_t i = first;
    // The count is read once, so drawing must not remove children of this node.
    const size_t n = m_children.size();
    for (; i < n && m_children[i]->m_localZOrder < 0; ++i)
        m_children[i]->visit(renderer, world, childOpacity);
    // This node draws between its negative and its other children. With z -2, -1, 3 and first 1,
    // the child at -1 is drawn, then the node, then 3; with z -1, 0, 5 and first 2, the node is
    // skipped as hidden and only 5 is drawn. Testing first == 0 beforehand avoids indexing an
    // empty list.
    if (first == 0 || m_children[first]->m_localZOrder < 0) draw(renderer, world, displayed);
    for (; i < n; ++i) m_children[i]->visit(renderer, world, childOpacity);
}

}  // namespace engine
