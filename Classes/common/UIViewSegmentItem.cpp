/*
 * Turns raw touches into taps on one tab and keeps its title label in step with the tab's frame.
 * The listener made at creation calls the touch handlers once onEnter has registered it. A touch
 * is judged through m_pressed, m_moved and m_touchStart, which are set when it begins and read
 * when it ends.
 */
#include "Classes/common/UIViewSegmentItem.h"

#include <cmath>

#include "Classes/common/AppFont.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/ViewTouch.h"
#include "Classes/common/WholeFrame.h"
#include "engine/input/Touch.h"
#include "engine/render/Label.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

UIViewSegmentItem* UIViewSegmentItem::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewSegmentItem>(rect);
}

bool UIViewSegmentItem::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    m_frame = placeAtWholeFrame(this, rect);

    // The callbacks capture this, and the tab holds the listener so that onEnter can register the
    // same one again. A cancelled touch just clears the pressed state and reports no tap.
    m_listener = makeViewTouchListener(
        [this](Touch* t) { return onTouchBegan(t); }, [this](Touch* t) { onTouchMoved(t); },
        [this](Touch* t) { onTouchEnded(t); }, [this](Touch*) { m_pressed = false; });

    // The fixed box of the tab's size is what centres the title vertically; the blank stands until
    // updateItem sets the text.
    Label* label = Label::createWithTTF(" ", kAppFont, float(getStandardFontSize()), m_frame.size,
                                        TextHAlignment::LEFT, TextVAlignment::CENTER);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(0, 0);
    label->setColor(Color3B::WHITE);
    setLabelTitle(label);
    return true;
}

void UIViewSegmentItem::onEnter() {
    // Removal with cleanup drops the listener from the dispatcher; a tab added again gets it back.
    listenOnStage(this, m_listener.get());
    Layer::onEnter();
}

void UIViewSegmentItem::setLabelTitle(Label* label) {
    // Setting the same label again must not detach it and add it back.
    if (label == m_labelTitle.get()) return;
    if (m_labelTitle) m_labelTitle->removeFromParent();
    m_labelTitle = label;
    if (label) addChild(label);
}

void UIViewSegmentItem::updateItem(const std::string& text) {
    if (m_labelTitle) m_labelTitle->setString(text);
}

void UIViewSegmentItem::updateFrame(const Rect& rect) {
    m_frame = placeAtWholeFrame(this, rect);
    if (m_labelTitle) {
        m_labelTitle->setAnchorPoint(Vec2(0, 0));
        m_labelTitle->setDimensions(m_frame.size.width, m_frame.size.height);
        m_labelTitle->setPosition(0, 0);
    }
}

bool UIViewSegmentItem::isTouchOnTab(Touch* touch) const {
    const Vec2 world = touch->getLocation();
    // Climbs from the tab to the root, so a hidden ancestor or a scroll view that clips this point
    // rules the touch out.
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        // A tab scrolled out of its row is clipped away: it cannot be tapped there.
        if (auto* scroll = dynamic_cast<const ScrollView*>(n)) {
            if (!scroll->getViewRect().containsPoint(world)) return false;
        }
    }
    const Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(local);
}

bool UIViewSegmentItem::onTouchBegan(Touch* touch) {
    m_pressed = isTouchOnTab(touch);
    m_moved = false;
    m_touchStart = touch->getLocation();
    return m_pressed;
}

void UIViewSegmentItem::onTouchMoved(Touch* touch) {
    // Travel that scrolls the row makes the touch a drag, not a tap.
    const Vec2 d = touch->getLocation() - m_touchStart;
    // Once set, this holds until the next touch begins: dragging away and back to the start is
    // still no tap.
    if (std::sqrt(d.x * d.x + d.y * d.y) > ScrollView::kDragThreshold) m_moved = true;
}

void UIViewSegmentItem::onTouchEnded(Touch* touch) {
    // The position is tested again because the finger may have left the tab since the touch began.
    const bool tap = m_pressed && !m_moved && isTouchOnTab(touch);
    m_pressed = false;
    if (tap && m_delegate) {
        // Keeps the tab alive through the call, even if the delegate drops it from the row.
        RefPtr<UIViewSegmentItem> self(this);
        m_delegate->segmentItemDidClick(this);
    }
}
