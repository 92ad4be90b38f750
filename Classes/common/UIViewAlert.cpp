/*
 * Builds a dialog in one pass and reports which of its buttons was tapped. Both create functions
 * end in init, which makes the buttons first because their height goes into the height of the box,
 * then adds box, dimming layer, title, buttons and message in that order. Positions are worked out
 * from the window size and the box's lower-left corner. A tap runs onButton, which tells the
 * delegate and then closes the dialog through PopViewController.
 */
#include "Classes/common/UIViewAlert.h"

#include <algorithm>
#include <vector>

#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/NodeUtil.h"
#include "Classes/common/ObjString.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/UIViewText.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

namespace {
constexpr const char* kBoxPicture = "ui/common/alert_bg.png";
// Border of the picture that keeps its size when the box is stretched. The picture must be more
// than 24 pixels wide and high, or no middle is left to stretch.
constexpr int kBoxInset = 12;
const Color3B kPressedTitle(39, 203, 148);
}  // namespace

UIViewAlert* UIViewAlert::create(const std::string& title, const std::string& message, Array* buttonTitles) {
    auto* alert = new UIViewAlert();
    // A dialog whose init failed is not in the release pool yet, so it is deleted here.
    if (!alert->init(title, message, buttonTitles)) {
        delete alert;
        return nullptr;
    }
    alert->autorelease();
    return alert;
}

UIViewAlert* UIViewAlert::create(const std::string& title, const std::string& message,
                                 const std::vector<std::string>& buttonTitles) {
    // Wraps the strings as ObjString so that both overloads share one path. init keeps the array
    // in a RefPtr, so it outlives this call.
    Array* titles = Array::create();
    for (const std::string& t : buttonTitles) titles->addObject(ObjString::create(t));
    return create(title, message, titles);
}

bool UIViewAlert::init(const std::string& title, const std::string& message, Array* buttonTitles) {
    if (!PopViewController::init()) return false;
    // Null titles become an empty array, so the count below and getButtonTitles() also work for a
    // dialog without buttons.
    m_buttonTitles = buttonTitles ? buttonTitles : Array::create();

    const Size win = Director::getInstance()->getWinSize();
    const float u = getLayoutUnit();
    const int fs = evenFloor(u * 120.0);

    const std::string buttonPicture =
        isIpad() ? "ui/ipad/mainmenu/FM_btn_kaishi.png" : "ui/iphone/mainmenu/FM_btn_kaishi.png";
    const int n = static_cast<int>(m_buttonTitles->count());
    std::vector<ControlButton*> buttons;
    Size buttonSize;
    for (int i = 0; i < n; ++i) {
        auto* titleObject = m_buttonTitles->at<ObjString>(i);
        // A null entry gives a button with an empty title instead of being skipped, so the buttons
        // after it keep their index.
        const std::string buttonTitle = titleObject ? titleObject->getString() : "";
        ControlButton* button = createBtnScale(
            buttonPicture, buttonPicture, buttonTitle, 18, 18, kAppFont, static_cast<int>(fs * 0.9),
            [this, i](Ref*, ControlEvent) { onButton(i); }, Color3B(255, 255, 255), kPressedTitle);
        button->setTag(i);
        button->setAnchorPoint(Vec2(0, 0));
        // The buttons share one picture; the size of the last one made stands for the whole row in
        // the layout below.
        buttonSize = button->getBoundingBox().size;
        buttons.push_back(button);
    }

    // Box: the picture stretched between 12-pixel caps, half the window (nearly the whole width of
    // a portrait window), centred; taller when the message needs it, up to nine tenths of the
    // window, so a short note is read whole without scrolling.
    const bool portrait = win.height > win.width;
    const int boxWidth = static_cast<int>(win.width * (portrait ? 0.9f : 0.5f));
    const int titleHeight = static_cast<int>(u * 176);
    const int buttonGap = static_cast<int>(u * 20);
    // Leaves 40 pixels on either side: a 1000 x 600 window gives a box 500 wide and text 420 wide.
    // The message view below must use this same width and messageFont, or the height measured here
    // no longer fits what it shows.
    const int textWidth = static_cast<int>(boxWidth - 80);
    const int messageFont = static_cast<int>(fs * 0.8);
    const int messageHeight = UIViewText::scrollingTextHeight(message, textWidth, messageFont);
    const int needed = titleHeight + messageHeight + buttonGap + static_cast<int>(buttonSize.height);
    // Example for a window 600 high: title 88, message 200, gap 10 and button 60 make needed 358.
    // With one more gap the box is 368 high, between the limits of 300 and 540. The message view
    // then gets 368 - 88 - 10 - 60 = 210, ten more than its text.
    const int boxHeight = std::max(static_cast<int>(win.height * 0.5f),
                                   std::min(needed + buttonGap, static_cast<int>(win.height * 0.9f)));
    const Size box(static_cast<float>(boxWidth), static_cast<float>(boxHeight));
    const Size picture = Sprite::create(kBoxPicture)->getContentSize();
    m_box = Scale9Sprite::create(
        kBoxPicture, Rect(0, 0, picture.width, picture.height),
        Rect(kBoxInset, kBoxInset, picture.width - 2 * kBoxInset, picture.height - 2 * kBoxInset));
    m_box->setContentSize(box);
    m_box->setAnchorPoint(Vec2(0, 0));
    const float boxX = static_cast<int>((win.width - box.width) * 0.5f);
    const float boxY = static_cast<int>((win.height - box.height) * 0.5f);
    m_box->setPosition(Vec2(boxX, boxY));
    addChild(m_box);
    // Records the box, not the whole window.
    m_frame = Rect(boxX, boxY, box.width, box.height);

    // The dimming layer comes after the box, so the box is dimmed too; the rest stands above it.
    m_dim = LayerColor::create(Color4B(0, 0, 0, 100), win.width, win.height);
    m_dim->setPosition(Vec2(0, 0));
    setNodeFitWin(m_dim);
    addChild(m_dim);

    m_titleLabel = Label::createWithTTF(title, kAppFont, static_cast<float>(fs), Size(box.width, titleHeight),
                                        TextHAlignment::CENTER, TextVAlignment::CENTER);
    m_titleLabel->setAnchorPoint(Vec2(0, 0));
    const float titleY = static_cast<int>(boxY + box.height - titleHeight);
    m_titleLabel->setPosition(Vec2(boxX, titleY));
    m_titleLabel->setTextColor(Color4B::WHITE);
    addChild(m_titleLabel);

    float buttonY = boxY;
    for (int i = 0; i < n; ++i) {
        // n buttons leave n + 1 equal gaps. In a box 500 wide, two buttons of 150 get gaps of 66
        // and start 66 and 282 from its left edge.
        const int gap = static_cast<int>((box.width - n * buttonSize.width) / (n + 1));
        buttonY = static_cast<int>(boxY + buttonGap);
        buttons[static_cast<size_t>(i)]->setPosition(
            Vec2(static_cast<int>(boxX + (i + 1) * gap + i * buttonSize.width), buttonY));
        addChild(buttons[static_cast<size_t>(i)]);
    }

    // The message fills the space between the top of the buttons and the bottom of the title, so
    // buttonY has to be final by now.
    const float messageBottom = buttonY + buttonSize.height;
    m_messageView =
        UIViewText::createWithFrame(Rect(static_cast<int>(boxX + (box.width - textWidth) * 0.5f),
                                         messageBottom, textWidth, static_cast<int>(titleY - messageBottom)),
                                    UIViewText::kTypeScrolling);
    m_messageView->setFontSize(messageFont);
    m_messageView->setText(message);
    addChild(m_messageView);
    return true;
}

void UIViewAlert::show() {
    PopViewController::show();
}

void UIViewAlert::close() {
    PopViewController::close();
}

void UIViewAlert::onButton(int index) {
    // One report per dialog: a closed dialog no longer answers.
    if (isClosed()) return;
    // The delegate runs before close(), so the dialog is still open, with its tag, during the
    // callback. Without a delegate the tap just closes it.
    if (m_delegate) m_delegate->viewAlertClick(this, index);
    close();
}
