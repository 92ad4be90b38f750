/*
 * Builds a settings row and turns touches on it into taps for the delegate. initWithFrame places
 * the layer, makes the touch listener, then adds the strip and the title label; updateItem later
 * fits an entry's title into that label. The touch methods share m_pressed and m_moved: began sets
 * them afresh, a move inside the row spoils the tap, and ended reports only a press that stayed
 * unspoilt.
 */
#include "Classes/scene/UIViewCellSetting.h"

#include <algorithm>

#include "Classes/common/AppFont.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/ViewTouch.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/scene/MoreAppTouch.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/scene/LayerColor.h"

using namespace engine;

const Color3B UIViewCellSetting::kPressedColor(39, 203, 148);

UIViewCellSetting* UIViewCellSetting::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewCellSetting>(rect);
}

bool UIViewCellSetting::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    m_frame = placeAtWholeFrame(this, rect);
    const float u = getLayoutUnit();
    m_fontSize = getStandardFontSize();
    const float w = m_frame.size.width, h = m_frame.size.height;

    m_listener =
        makeViewTouchListener([this](Touch* t) { return onTouchBegan(t); },
                              [this](Touch* t) { onTouchMoved(t); }, [this](Touch* t) { onTouchEnded(t); },
                              [this](Touch*) {
                                  // A cancelled touch ends the press without a click. The label is
                                  // checked because the listener is made before the label is.
                                  m_pressed = false;
                                  if (m_titleLabel) m_titleLabel->setColor(Color3B::WHITE);
                              });
    listenOnStage(this, m_listener.get());

    // The strip is inset by 8 units on each side: with u = 1, a 600 x 100 row gets a 584 x 84
    // strip at (8, 8).
    LayerColor* strip = LayerColor::create(Color4B(40, 41, 43, 255), w - 2 * u * 8, h - 2 * u * 8);
    strip->setPosition(u * 8, u * 8);
    addChild(strip);

    const int p = int(u * 32);
    m_titleLabel = Label::createWithTTF(" ", kAppFont, float(m_fontSize), Size(w - 2 * p, h),
                                        TextHAlignment::LEFT, TextVAlignment::CENTER);
    m_titleLabel->setAnchorPoint(Vec2(0, 0));
    m_titleLabel->setPosition(float(p), 0);
    m_titleLabel->setColor(Color3B::WHITE);
    addChild(m_titleLabel);
    return true;
}

void UIViewCellSetting::onEnter() {
    // The same listener is handed over on every entry, so m_listener has to keep it alive for the
    // row's whole life.
    listenOnStage(this, m_listener.get());
    Layer::onEnter();
}

void UIViewCellSetting::updateItem(VideoInfo* entry) {
    if (!entry) return;
    log("UIViewCellSetting::updateItem::%s", entry->getTitle().c_str());
    // A row on a narrow window (a phone upright) takes a smaller size where that shows its whole
    // title, so a setting's value ("错3次后演示") is read whole; a title that would need less than
    // half the standard size keeps the standard size and is cut.
    const float width = m_titleLabel->getDimensions().width;
    // At least 1, so an empty title does not divide by zero below.
    const int length = std::max(1, utf8Length(entry->getTitle()));
    int fontSize = m_fontSize;
    // Counts each character as wide as the font size. At width 400 and standard size 40, 16
    // characters give 25, which is used; 25 characters give 16, below the half of 20, so 40 stays.
    const int fitting = int(width / float(length));
    if (fitting < fontSize && fitting >= m_fontSize / 2) fontSize = fitting;
    m_titleLabel->setFontSize(float(fontSize));
    // The cut depends on the font size, so it comes after the size is settled.
    const std::string title = getStringOfLength(entry->getTitle(), kAppFont, width, fontSize);
    log("UIViewCellSetting::labelTitle::%s", title.c_str());
    m_titleLabel->setString(title);
}

bool UIViewCellSetting::onTouchBegan(Touch* touch) {
    m_moved = false;
    m_pressed = touchLandsOn(this, touch);
    if (m_pressed) m_titleLabel->setColor(kPressedColor);
    return m_pressed;
}

void UIViewCellSetting::onTouchMoved(Touch* touch) {
    m_titleLabel->setColor(Color3B::WHITE);
    if (touchLandsOn(this, touch)) m_moved = true;
}

void UIViewCellSetting::onTouchEnded(Touch* touch) {
    const bool pressed = m_pressed;
    m_pressed = false;
    if (!touchLandsOn(this, touch)) return;
    m_titleLabel->setColor(Color3B::WHITE);
    if (pressed && !m_moved && m_delegate) {
        // Holds the row through the call, so a delegate that drops the row does not destroy it
        // midway.
        RefPtr<UIViewCellSetting> self(this);
        m_delegate->viewCellSettingDidClick(this);
    }
}
