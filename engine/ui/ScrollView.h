#pragma once
// A window onto a larger container node that the user drags. The container is a child whose
// position is the content offset; its content size is the scrollable extent. Offsets are clamped
// so the content never leaves a gap (no bounce, no paging, no zoom). Drawing is clipped to the view.
//
// Offsets: (0, 0) shows the container's lower-left corner at the view's lower-left corner; the
// smallest offset on an axis is view size − content size (the far end), the largest is 0. An axis
// whose content is not larger than the view does not scroll and stays at 0.
//
// Touches: the view claims a touch that begins inside it without swallowing it, so children in
// front still get their taps (a tap that never moves further than kDragThreshold scrolls nothing).
// After the finger lifts the content glides on and slows down; the delegate hears of the end when
// it stops.

#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;
class Touch;

// Told about the scrolling of a view; each operation does nothing unless overridden.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the offset: drags, gliding, animations and setContentOffset by code.
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    // When a scroll that the user or an animation started has come to rest.
    virtual void scrollViewDidEndScrolling(ScrollView* /*view*/) {}
};

class ScrollView : public Layer {
public:
    enum class Direction { None, Horizontal, Vertical, Both };

    // Finger travel, in window units, before a touch becomes a drag.
    static constexpr float kDragThreshold = 8.0f;
    // Duration of setContentOffset(offset, true), in seconds.
    static constexpr float kAnimationDuration = 0.15f;

    // A view of `viewSize` showing `container` (an empty transparent layer when null).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    static ScrollView* create();  // 200 x 200, empty container
    bool init() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // The visible rectangle's size; also the node's content size.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }

    // Replaces the container (the old one is removed); the offset becomes the new one's position.
    void setContainer(Node* container);
    Node* getContainer() const { return m_container; }

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }

    // Moves the content to `offset`, clamped on both axes (the direction limits only dragging).
    // Without animation the delegate hears one scroll at once; with animation it hears a scroll
    // every frame for kAnimationDuration and then the end of the scroll.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;  // the far end: view size − content size (or 0)
    Vec2 maxContainerOffset() const { return Vec2(0, 0); }

    // Not owned; may be null.
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // True between a touch that became a drag and its end.
    bool isDragging() const { return m_dragging; }
    // True while the content glides or animates without a finger.
    bool isScrolling() const { return m_moving; }
    // Stops gliding or an animation where it is (reports the end if one was running).
    void stopScrolling();

    void setClippingToBounds(bool clip) { m_clipping = clip; }
    bool isClippingToBounds() const { return m_clipping; }
    // The view's rectangle in world (window) coordinates.
    Rect getViewRect() const;
    // Whether any part of `node` (a descendant of the container) lies inside the view.
    bool isNodeVisible(Node* node) const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;
    void onEnter() override;
    void onExit() override;

protected:
    ScrollView() = default;

    // Touch handling; subclasses call the base and add to it.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // Called after every change of the offset, before the delegate hears of it.
    virtual void onOffsetChanged() {}
    // True when the touch that is down has not (yet) turned into a drag.
    bool isTouchStill() const { return m_touchDown && !m_dragging; }

    // Places the container at `offset` (clamped) and tells the subclass and the delegate.
    void applyOffset(const Vec2& offset, bool notify);
    Vec2 clampOffset(const Vec2& offset) const;

private:
    void tick(float dt);
    void startMotionTimer();
    void stopMotionTimer();
    void finishScroll();

    Size m_viewSize;
    Node* m_container = nullptr;  // a child, so retained by the tree
    Direction m_direction = Direction::Both;
    ScrollViewDelegate* m_delegate = nullptr;
    RefPtr<EventListenerTouchOneByOne> m_listener;  // kept so it can be registered again
    bool m_touchEnabled = true;
    bool m_clipping = true;

    // The one touch being followed.
    bool m_touchDown = false;
    int m_touchId = 0;
    bool m_dragging = false;
    bool m_scrollInProgress = false;           // a drag, glide or animation whose end is still to report
    Vec2 m_touchStartPoint, m_lastTouchPoint;  // in this node's space
    Vec2 m_dragDistanceThisFrame;
    Vec2 m_velocity;  // window units per second, while dragging and gliding

    // Gliding after a drag, or an animation towards m_animationTarget.
    bool m_moving = false;
    bool m_animating = false;
    Vec2 m_animationStart, m_animationTarget;
    float m_animationTime = 0, m_animationDuration = 0;
};

}  // namespace engine
