/*
 * Shows a container node through a window of fixed size and scrolls by moving the container, whose
 * position is the content offset. Drags, jumps, animations and glides all go through applyOffset,
 * which clamps the offset and tells the delegate. While a finger is down, the touch handlers move
 * the content and tick, run by one motion timer, measures its speed; afterwards tick steps the
 * animation or glide. The state flags decide which of these is active, and finishScroll ends a
 * scroll once neither a touch nor a motion is left.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

const char* const kMotionTimer = "ScrollView.motion";

// Gliding after a drag: the speed falls by e^(-kGlideDeceleration * t); bigger = shorter glides.
constexpr float kGlideDeceleration = 4.0f;
// Releases slower than this (window units per second) do not glide.
constexpr float kMinGlideSpeed = 100.0f;
// A glide stops below this speed.
constexpr float kStopSpeed = 20.0f;
// Weight of the newest frame in the finger's speed; the rest is the previous estimate.
constexpr float kVelocitySmoothing = 0.6f;

// Starts with the node itself, so a hidden view fails as well as a hidden ancestor.
bool visibleUpToRoot(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView* ScrollView::create() {
    return create(Size(200, 200));
}

bool ScrollView::init() {
    return initWithViewSize(Size(200, 200));
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    setViewSize(viewSize);
    if (!container) {
        container = Layer::create();
        container->setContentSize(viewSize);
    }
    setContainer(container);

    auto* listener = EventListenerTouchOneByOne::create();
    // Not swallowing leaves the touch available to other listeners, such as controls inside the
    // content.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    m_listener = listener;
    m_listener->setEnabled(m_touchEnabled);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    Layer::setContentSize(size);
}

void ScrollView::setContainer(Node* container) {
    // Setting the current container again must do nothing, or it would be removed and added back;
    // null keeps the old one.
    if (!container || container == m_container) return;
    if (m_container) removeChild(m_container, true);
    m_container = container;
    addChild(container);
}

Vec2 ScrollView::getContentOffset() const {
    return m_container ? m_container->getPosition() : Vec2();
}

Vec2 ScrollView::minContainerOffset() const {
    if (!m_container) return Vec2();
    const Size& content = m_container->getContentSize();
    float w = content.width * m_container->getScaleX();
    float h = content.height * m_container->getScaleY();
    // A 200 wide view over 500 wide content gives -300, the offset that shows the far edge.
    // Content 150 wide would give 50, which min turns into 0, so content smaller than the view
    // does not scroll to a positive offset.
    return Vec2(std::min(0.0f, m_viewSize.width - w), std::min(0.0f, m_viewSize.height - h));
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo = minContainerOffset();
    Vec2 hi = maxContainerOffset();
    return Vec2(std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y));
}

void ScrollView::applyOffset(const Vec2& offset, bool always) {
    if (!m_container) return;
    Vec2 clamped = clampOffset(offset);
    // Compared before setPosition, since afterwards the two would match. The delegate hears of an
    // unchanged offset only when always is set, while onOffsetChanged runs on real changes only.
    bool changed = clamped != m_container->getPosition();
    m_container->setPosition(clamped);
    if (changed) onOffsetChanged();
    if ((changed || always) && m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    m_animating = false;
    if (m_moving) {
        // Cleared before finishScroll, which returns early while m_moving is set; the interrupted
        // glide or animation then still reports its end, after the delegate has heard of the jump.
        m_moving = false;
        applyOffset(offset, true);
        finishScroll();
    } else {
        applyOffset(offset, true);
    }
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    if (seconds <= 0) {
        setContentOffset(offset, false);
        return;
    }
    m_animationStart = getContentOffset();
    // Clamped up front so the motion fills the whole duration: going from 0 to -400 with a limit
    // of -300 would otherwise reach the end at three quarters of the time and stand still for the
    // rest.
    m_animationTarget = clampOffset(offset);
    m_animationTime = 0;
    m_animationDuration = seconds;
    m_animating = true;
    // An animation counts as moving too, which keeps finishScroll from ending the scroll before
    // the last step.
    m_moving = true;
    m_scrollInProgress = true;
    m_velocity = Vec2();
    startMotionTimer();
}

void ScrollView::stopScrolling() {
    // Both flags go first because finishScroll does nothing while m_moving is set. With a finger
    // still down, the end is reported when that touch finishes.
    m_moving = false;
    m_animating = false;
    finishScroll();
}

void ScrollView::setTouchEnabled(bool enabled) {
    m_touchEnabled = enabled;
    if (m_listener) m_listener->setEnabled(enabled);
    // Only a touch in progress is ended here; a glide or animation with no finger down runs on.
    if (!enabled && m_touchDown) {
        m_touchDown = false;
        m_dragging = false;
        finishScroll();
    }
}

Rect ScrollView::getViewRect() const {
    return rectApplyTransform(Rect(0, 0, m_viewSize.width, m_viewSize.height), getNodeToWorldTransform());
}

// Compares the two boxes in world space, so the node may sit at any depth. Only overlap counts:
// visible flags are not consulted.
bool ScrollView::isNodeVisible(Node* node) const {
    if (!node) return false;
    Rect box = rectApplyTransform(Rect(Vec2(), node->getContentSize()), node->getNodeToWorldTransform());
    return getViewRect().intersectsRect(box);
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!isVisible()) return;
    if (!m_clipping) {
        Layer::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    Rect clip = rectApplyTransform(Rect(0, 0, m_viewSize.width, m_viewSize.height), world);
    // Returning before pushClip keeps pushes and pops paired, and a view with no area draws
    // nothing while clipping is on.
    if (clip.size.width <= 0 || clip.size.height <= 0) return;
    renderer.pushClip(clip);
    Layer::visit(renderer, parentTransform, parentOpacity);
    renderer.popClip();
}

void ScrollView::onEnter() {
    Layer::onEnter();
    // A cleanup while off the scene drops the listener's registration: register it again.
    if (m_listener && !m_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            m_listener.get(), this);
    // An animation can be started while the view is off the scene; this makes sure it has a timer,
    // and startMotionTimer leaves one that is already scheduled alone.
    if (m_moving) startMotionTimer();
}

void ScrollView::onExit() {
    // The touch that was down will not be seen again; the delegate may be leaving too, so it hears
    // nothing more about this scroll.
    m_touchDown = false;
    m_dragging = false;
    m_moving = false;
    m_animating = false;
    m_scrollInProgress = false;
    stopMotionTimer();
    Layer::onExit();
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // One finger at a time: a second touch is refused while the first is down, and the other
    // handlers ignore any touch whose id is not m_touchId.
    if (!m_touchEnabled || m_touchDown || !m_container || !visibleUpToRoot(this)) return false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, m_viewSize.width, m_viewSize.height).containsPoint(p)) return false;
    m_touchDown = true;
    m_touchId = touch->getId();
    m_dragging = false;
    m_touchStartPoint = p;
    m_lastTouchPoint = p;
    m_dragDistanceThisFrame = Vec2();
    m_velocity = Vec2();
    // A finger on gliding content stops it; the scroll ends when this touch does. Such a touch is
    // no tap on what lies under it (the tap rule asks the touch).
    if (m_moving || m_animating) touch->markStoppedMotion();
    m_moving = false;
    m_animating = false;
    // Needed before any drag starts, because tick turns the distance moved in each frame into the
    // release speed.
    startMotionTimer();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!m_touchDown || touch->getId() != m_touchId) return;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    Vec2 delta;
    if (!m_dragging) {
        Vec2 travel = p - m_touchStartPoint;
        // Only travel along the scrolling axis counts towards the threshold: in a vertical view a
        // finger that went 30 sideways and 4 up has travelled 4. Direction::None never becomes a
        // drag.
        if (m_direction == Direction::Horizontal) travel.y = 0;
        if (m_direction == Direction::Vertical) travel.x = 0;
        if (m_direction == Direction::None || travel.length() < kDragThreshold) return;
        m_dragging = true;
        m_scrollInProgress = true;
        // The whole travel so far, so the content stays under the finger.
        delta = p - m_touchStartPoint;
    } else {
        delta = p - m_lastTouchPoint;
    }
    m_lastTouchPoint = p;
    if (m_direction == Direction::Horizontal) delta.y = 0;
    if (m_direction == Direction::Vertical) delta.x = 0;
    Vec2 before = getContentOffset();
    applyOffset(before + delta, false);
    // Adds what the content really moved after clamping, so pulling against an end builds up no
    // speed. Several moves within one frame add up until tick takes the sum.
    m_dragDistanceThisFrame += getContentOffset() - before;
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!m_touchDown || touch->getId() != m_touchId) return;
    m_touchDown = false;
    if (m_dragging) {
        m_dragging = false;
        // Uses the speed from the last tick. m_scrollInProgress stays set through the glide, so
        // the delegate hears one end for drag and glide together.
        if (m_velocity.length() >= kMinGlideSpeed) {
            m_moving = true;
            return;  // the motion timer glides on and ends the scroll
        }
    }
    finishScroll();
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (!m_touchDown || touch->getId() != m_touchId) return;
    m_touchDown = false;
    m_dragging = false;
    finishScroll();
}

void ScrollView::tick(float dt) {
    // A finger that is down comes first: an animation started meanwhile waits until the touch
    // ends.
    if (m_touchDown) {
        if (dt > 0) {
            Vec2 now = m_dragDistanceThisFrame / dt;
            // Content moved 10 units in 0.02 s gives 500; from rest the estimate becomes 300. If
            // the finger then holds still it falls to 120 and 48 in the next two frames, so a
            // pause before lifting prevents a glide.
            m_velocity = m_velocity * (1 - kVelocitySmoothing) + now * kVelocitySmoothing;
        }
        m_dragDistanceThisFrame = Vec2();
        return;
    }
    if (m_animating) {
        m_animationTime += dt;
        // Capped at 1 so that a long last frame does not overshoot: 0.33 s into a 0.3 s animation
        // counts as the end.
        float f = m_animationDuration > 0 ? std::min(1.0f, m_animationTime / m_animationDuration) : 1.0f;
        applyOffset(m_animationStart + (m_animationTarget - m_animationStart) * f, true);
        if (f >= 1) {
            m_animating = false;
            m_moving = false;
            finishScroll();
        }
        return;
    }
    if (m_moving) {
        Vec2 before = getContentOffset();
        applyOffset(before + m_velocity * dt, false);
        // Measured after clamping: at speed -500 and dt 0.02 the step asked for is -10, and if
        // only 3 units were left, that is under half, so the axis has hit its end. The other axis
        // keeps its speed.
        Vec2 moved = getContentOffset() - before;
        // Against an end the glide stops on that axis (no bounce).
        if (std::fabs(moved.x) < std::fabs(m_velocity.x * dt) * 0.5f) m_velocity.x = 0;
        if (std::fabs(moved.y) < std::fabs(m_velocity.y * dt) * 0.5f) m_velocity.y = 0;
        // Decay by elapsed time makes glides alike at different frame rates. A start at 400 drops
        // to the stop speed of 20 in about 0.75 s, after roughly 95 units.
        m_velocity = m_velocity * std::exp(-kGlideDeceleration * dt);
        if (m_velocity.length() < kStopSpeed) {
            m_moving = false;
            finishScroll();
        }
        return;
    }
    // Nothing is held or moving, so the timer stops itself.
    stopMotionTimer();
}

void ScrollView::finishScroll() {
    // Callers clear their own flag first; whichever of touch or motion ends last gets past this
    // line.
    if (m_touchDown || m_moving) return;
    stopMotionTimer();
    if (!m_scrollInProgress) return;
    // State is reset before the delegate is called, so a new scroll started from that callback is
    // not wiped out and the end is reported once. A plain tap never set the flag and reports
    // nothing.
    m_scrollInProgress = false;
    m_velocity = Vec2();
    if (m_delegate) m_delegate->scrollViewDidEndScrolling(this);
}

void ScrollView::startMotionTimer() {
    // Interval 0 means a tick every frame. The check leaves a timer that is already running
    // undisturbed.
    if (!isScheduled(kMotionTimer)) schedule([this](float dt) { tick(dt); }, 0.0f, kMotionTimer);
}

void ScrollView::stopMotionTimer() {
    if (isScheduled(kMotionTimer)) unschedule(kMotionTimer);
}

}  // namespace engine
