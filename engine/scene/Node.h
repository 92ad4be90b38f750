#pragma once
// A node of the scene graph: transform, colour/opacity, children ordered by z then insertion,
// actions and timers. Subclasses draw in draw(); visit() walks the tree back to front (drawing order).
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Redraw.h"

namespace engine {

class Action;
class Renderer;
class Scheduler;
class ActionManager;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init() { return true; }

    // Transform. Rotation is in degrees, positive = clockwise on screen.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    // Layers and scenes ignore their anchor for positioning (position is their bottom-left corner).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    // Applied after the node's own transform, in the parent's space (used by card flips).
    void setAdditionalTransform(const AffineTransform* transform);  // nullptr clears it
    bool hasAdditionalTransform() const { return m_hasAdditionalTransform; }
    const AffineTransform& getAdditionalTransform() const { return m_additionalTransform; }

    // Position, anchor, scale and rotation only (without the additional transform).
    AffineTransform getOwnTransform() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Rect getBoundingBox() const;  // in the parent's space

    // Appearance. Opacity cascades to children (a fading parent fades its children): a node is
    // drawn with parent's displayed opacity * own / 255; a node with cascading off passes 255 on.
    // Colour does not cascade. An invisible node skips its whole subtree.
    virtual void setVisible(bool visible) {
        if (m_visible != visible) changed();
        m_visible = visible;
    }
    bool isVisible() const { return m_visible; }
    virtual void setOpacity(uint8_t opacity) {
        if (m_opacity != opacity) changed();
        m_opacity = opacity;
    }
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(const Color3B& color) {
        if (m_color.r != color.r || m_color.g != color.g || m_color.b != color.b) changed();
        m_color = color;
    }
    const Color3B& getColor() const { return m_color; }
    void setCascadeOpacityEnabled(bool on) {
        if (m_cascadeOpacity != on) changed();
        m_cascadeOpacity = on;
    }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }

    // Tree.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree by name (tests and tools).
    Node* findDescendantByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const;  // sorted by z, then insertion order
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    static constexpr int kInvalidTag = -1;

    // Life in the running scene.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExit();
    bool isRunning() const { return m_running; }
    // Stops actions and timers of this node and its children (done on removal with cleanup).
    // Event listeners stay registered (unheard while the node is off the stage), so a node added
    // again still takes touches; the node's destructor removes them.
    virtual void cleanup();
    // Callbacks run at the end of onEnter/onExit (for owners that are not subclasses).
    void setOnEnterCallback(std::function<void()> cb) { m_onEnterCallback = std::move(cb); }
    void setOnExitCallback(std::function<void()> cb) { m_onExitCallback = std::move(cb); }

    // Actions. runAction returns the action; it starts at once (takes its start state now), is
    // first advanced by the next frame and runs while the node runs. An action runs on one node at
    // a time (run a clone on another).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Timers, keyed by name per node; they run only while the node is in the running scene (paused
    // on exit, resumed on enter). See Scheduler for timing.
    void scheduleUpdate();  // calls update(dt) every frame
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Drawing. visit() draws this node and its children (z < 0 before, the rest after).
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity);
    virtual void draw(Renderer& /*renderer*/, const AffineTransform& /*transform*/, uint8_t /*opacity*/) {}
    // True while this node's drawing alone paints every pixel of the window, opaque or not as it
    // should show: a scene then draws nothing of what lies before it (see Scene::firstChildShown).
    virtual bool coversWindow() const { return false; }
    // True while this node lies under a child of its scene that covers the window, drawn after it
    // (a full-window panel over a screen): nothing of it is drawn, so its changes need no frame.
    bool isHiddenUnderCover() const;

    ~Node() override;

protected:
    Node();
    Scheduler* scheduler() const;
    ActionManager* actionManager() const;
    void sortChildrenIfNeeded() const;
    // The first child visit() draws (children sorted): those before it, and this node's own drawing
    // when that child is at z >= 0, lie hidden under it. A node shows all of them.
    virtual size_t firstChildShown() const { return 0; }
    // Whether `child`, one of this node's children, is hidden by a later child (Scene: one that
    // covers the window). Reads the children as they are, sorted or not: it runs inside visit().
    virtual bool hidesChild(const Node* /*child*/) const { return false; }
    // True when `a` is drawn before `b` among the same parent's children (z, then arrival).
    static bool drawnBefore(const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    }
    // What this node shows changed: the next frame is drawn (engine::sceneChanged), unless the
    // node lies hidden under a cover, where the frame would show the same pixels.
    void changed() const {
        if (!isHiddenUnderCover()) sceneChanged();
    }

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1, m_rotation = 0;
    bool m_ignoreAnchor = false;
    bool m_hasAdditionalTransform = false;
    AffineTransform m_additionalTransform;
    bool m_visible = true;
    uint8_t m_opacity = 255;
    Color3B m_color;
    bool m_cascadeOpacity = true;
    int m_localZOrder = 0;
    int m_tag = kInvalidTag;
    std::string m_name;
    Node* m_parent = nullptr;
    mutable std::vector<Node*> m_children;
    mutable bool m_childrenDirty = false;
    unsigned long m_orderOfArrival = 0;
    bool m_running = false;
    std::function<void()> m_onEnterCallback, m_onExitCallback;
};

}  // namespace engine
