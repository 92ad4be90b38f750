/*
 * Builds a button from a label and per-state backgrounds, and drives both from touches. Titles,
 * colours and sprites are kept in maps keyed by state, and needsLayout() picks the entries for the
 * current state, swaps the background child and computes the size. Touch methods change the
 * highlight first, which runs that layout, and then send the matching control event. m_pushed
 * marks a press in progress and gates the later touch calls.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/action/ScaleTo.h"
#include "engine/input/Touch.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"

namespace engine {

namespace {
// Shared by the grow and shrink actions, so that setHighlighted() can stop the one still running
// before it starts the next.
constexpr int kZoomActionTag = 0xC0B0;
}

ControlButton* ControlButton::create() {
    return create(Label::create(), Scale9Sprite::create());
}

ControlButton* ControlButton::create(Label* title, Scale9Sprite* background) {
    auto* button = new ControlButton();
    if (!button->initWithLabelAndBackgroundSprite(title, background)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return create(Label::createWithSystemFont(title, fontName, fontSize), Scale9Sprite::create());
}

ControlButton* ControlButton::create(Scale9Sprite* background) {
    return create(Label::create(), background);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Label* title, Scale9Sprite* background) {
    if (!Control::init()) return false;
    if (!title) title = Label::create();
    if (!background) background = Scale9Sprite::create();
    // The label must be set before the background is stored below, because needsLayout() returns
    // at once without it.
    m_titleLabel = title;
    m_titleLabel->retain();  // kept even if someone takes it off the button
    m_titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(m_titleLabel, 1);
    // The label's own text and colour become the normal entries. Without them the first layout
    // would find no title and blank the label, and would colour it white.
    m_titles[int(ControlState::NORMAL)] = title->getString();
    m_titleColors[int(ControlState::NORMAL)] = title->getColor();
    setBackgroundSpriteForState(background, ControlState::NORMAL);
    needsLayout();
    return true;
}

ControlButton::~ControlButton() {
    if (m_titleLabel) m_titleLabel->release();
    // Each map entry holds its own reference, so a sprite used for two states is released twice,
    // matching its two retains.
    for (auto& entry : m_backgrounds) entry.second->release();
}

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
    m_titles[int(state)] = title;
    if (getState() == state) needsLayout();
}

std::string ControlButton::getTitleForState(ControlState state) const {
    auto it = m_titles.find(int(state));
    // A missing entry falls back to normal, and a missing normal entry gives an empty string. An
    // empty title stored on purpose counts as an entry and does not fall back.
    if (it == m_titles.end()) it = m_titles.find(int(ControlState::NORMAL));
    return it == m_titles.end() ? std::string() : it->second;
}

void ControlButton::setTitleColorForState(const Color3B& color, ControlState state) {
    m_titleColors[int(state)] = color;
    if (getState() == state) needsLayout();
}

Color3B ControlButton::getTitleColorForState(ControlState state) const {
    auto it = m_titleColors.find(int(state));
    if (it == m_titleColors.end()) it = m_titleColors.find(int(ControlState::NORMAL));
    return it == m_titleColors.end() ? Color3B::WHITE : it->second;
}

void ControlButton::setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state) {
    if (!sprite) return;
    auto it = m_backgrounds.find(int(state));
    if (it != m_backgrounds.end()) {
        // Setting the same sprite again must stop here: the release below could destroy it before
        // the retain that follows.
        if (it->second == sprite) return;
        // The old sprite is on screen, so it is detached and forgotten before its reference goes;
        // otherwise the layout would later use a pointer to a released sprite.
        if (it->second == m_currentBackground) {
            m_currentBackground->removeFromParent();
            m_currentBackground = nullptr;
        }
        it->second->release();
    }
    sprite->retain();
    m_backgrounds[int(state)] = sprite;
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    if (m_preferredSize.width > 0 && m_preferredSize.height > 0) sprite->setPreferredSize(m_preferredSize);
    // Storing a sprite does not show it. The layout adds it as a child only if it is the one
    // chosen for the current state.
    needsLayout();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(ControlState state) const {
    auto it = m_backgrounds.find(int(state));
    if (it == m_backgrounds.end()) it = m_backgrounds.find(int(ControlState::NORMAL));
    return it == m_backgrounds.end() ? nullptr : it->second;
}

void ControlButton::setPreferredSize(const Size& size) {
    // Only a size with neither axis positive returns to fitting. With (200, 0) the width is fixed
    // at 200 and the height still comes from the title and margins.
    if (size.width <= 0 && size.height <= 0) {
        m_preferredSize = Size::ZERO;
        m_adjustBackground = true;
    } else {
        m_preferredSize = size;
        m_adjustBackground = false;
        for (auto& entry : m_backgrounds) entry.second->setPreferredSize(size);
    }
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
    // Turning this on overrides the preferred size without clearing it, so turning it off brings
    // that size back.
    m_adjustBackground = adjust;
    needsLayout();
}

void ControlButton::setMargins(int horizontal, int vertical) {
    m_marginH = horizontal;
    m_marginV = vertical;
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    if (!m_zoomOnTouchDown) return;
    stopActionByTag(kZoomActionTag);
    // The targets are absolute, so a zoom interrupted halfway still ends at exactly 1.1 or 1.0. A
    // disabled button does not grow.
    const float scale = (m_enabled && highlighted) ? 1.1f : 1.0f;
    Action* zoom = ScaleTo::create(0.05f, scale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void ControlButton::setEnabled(bool enabled) {
    // Dropping the press makes the rest of that touch send no events, even if the button is
    // enabled again before the finger lifts.
    if (!enabled) m_pushed = false;
    Control::setEnabled(enabled);
}

void ControlButton::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // Backgrounds that are not shown get the opacity too, so a later change of state does not
    // bring back an old value.
    for (auto& entry : m_backgrounds) entry.second->setOpacity(opacity);
}

void ControlButton::needsLayout() {
    // m_inLayout stops a nested call from starting the layout again while the steps below are half
    // done.
    if (!m_titleLabel || m_inLayout) return;
    m_inLayout = true;
    const ControlState state = getState();
    const std::string title = getTitleForState(state);
    if (m_titleLabel->getString() != title) m_titleLabel->setString(title);
    m_titleLabel->setColor(getTitleColorForState(state));

    Scale9Sprite* background = getBackgroundSpriteForState(state);
    if (background != m_currentBackground) {
        if (m_currentBackground) m_currentBackground->removeFromParent();
        m_currentBackground = background;
        if (background) addChild(background, -1);
    }

    // Measured after the text is set, because the size below must fit the title of the new state.
    const Rect titleBox = m_titleLabel->getBoundingBox();
    Size backgroundSize = m_preferredSize;
    if (m_adjustBackground || backgroundSize.width <= 0 || backgroundSize.height <= 0) {
        // Margins count on both sides: a 100 x 30 title with margins 24 and 12 gives 148 x 54.
        backgroundSize = Size(titleBox.size.width + 2 * m_marginH, titleBox.size.height + 2 * m_marginV);
        if (!m_adjustBackground) {
            if (m_preferredSize.width > 0) backgroundSize.width = m_preferredSize.width;
            if (m_preferredSize.height > 0) backgroundSize.height = m_preferredSize.height;
        }
    }
    if (m_currentBackground) m_currentBackground->setContentSize(backgroundSize);
    // The button is never smaller than its title. A preferred width of 80 with a title 100 wide
    // gives a button 100 wide and a background 80 wide, centred.
    const Size size(std::max(backgroundSize.width, titleBox.size.width),
                    std::max(backgroundSize.height, titleBox.size.height));
    setContentSize(size);
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    m_titleLabel->setPosition(centre);
    if (m_currentBackground) m_currentBackground->setPosition(centre);
    m_inLayout = false;
}

bool ControlButton::onTouchBegan(Touch* touch) {
    // While one finger holds the button, a second one is refused.
    if (!Control::onTouchBegan(touch) || m_pushed) return false;
    m_pushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch) {
    if (!m_enabled || !m_pushed) return;
    const bool inside = isTouchInside(touch);
    // m_highlighted doubles as the record of whether the finger was inside at the previous move,
    // so comparing it with the new position tells entering and leaving from staying.
    if (inside && !m_highlighted) {
        setHighlighted(true);
        sendActionsForControlEvents(ControlEvent::DRAG_ENTER);
    } else if (inside) {
        sendActionsForControlEvents(ControlEvent::DRAG_INSIDE);
    } else if (m_highlighted) {
        setHighlighted(false);
        sendActionsForControlEvents(ControlEvent::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(ControlEvent::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch) {
    if (!m_pushed) return;
    m_pushed = false;
    setHighlighted(false);
    if (!m_enabled) return;
    // Sending comes last on purpose: a handler may release the button, so no member may be used
    // after this call.
    sendActionsForControlEvents(isTouchInside(touch) ? ControlEvent::TOUCH_UP_INSIDE
                                                     : ControlEvent::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch*) {
    if (!m_pushed) return;
    m_pushed = false;
    setHighlighted(false);
    // A cancelled touch reports only TOUCH_CANCEL, wherever the finger was, so it never counts as
    // a click.
    sendActionsForControlEvents(ControlEvent::TOUCH_CANCEL);
}

}  // namespace engine
