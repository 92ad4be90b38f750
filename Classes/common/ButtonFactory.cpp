/*
 * Builds control buttons from a normal and a pressed picture plus a title label. createBtn() does
 * the work for createBtnNotScale() and createBtnScale(), which fix its useCaps flag;
 * createPictureButton() is a separate, plainer path that leaves handler and title colours to the
 * caller. In createBtn() the size is settled first, from the title or from the picture, and then
 * given to the button and, with caps, to both backgrounds.
 */
#include "Classes/common/ButtonFactory.h"

#include "Classes/common/AppFont.h"
#include "Classes/common/TextUtil.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

ControlButton* createBtn(const std::string& normalPicture, const std::string& pressedPicture,
                         const std::string& title, int capWidth, int capHeight, const std::string& font,
                         int fontSize, Control::Handler handler, const Color3B& titleColor,
                         const Color3B& pressedTitleColor, bool useCaps) {
    Rect pictureRect, capInsets;
    Size size;
    Scale9Sprite* background = nullptr;
    if (useCaps) {
        const int w = getLengthOfString(title, font, fontSize);
        const int h = getHeightOfFont(font, fontSize);
        // Integer division rounds an odd cap down to even: 15 gives 7 * 2 = 14.
        const int cx = capWidth / 2 * 2;
        const int cy = capHeight / 2 * 2;
        const Size picture = Sprite::create(normalPicture)->getContentSize();
        pictureRect = Rect(0, 0, picture.width, picture.height);
        // The stretchable middle as origin and size: a picture 40 wide with cx 14 yields x 14 and
        // width 12. The picture has to be wider and taller than twice its caps, or the middle has
        // no positive size.
        capInsets = Rect(cx, cy, picture.width - 2 * cx, picture.height - 2 * cy);
        // The text area plus a cap at both ends: a title 60 wide with cx 14 makes a button 88
        // wide.
        size = Size(w + 2 * cx, h + 2 * cy);
        background = Scale9Sprite::create(normalPicture, pictureRect, capInsets);
        background->setContentSize(size);
    } else {
        background = Scale9Sprite::create(normalPicture);
        size = background->getBoundingBox().size;
    }

    Label* titleLabel =
        Label::createWithTTF(title, font, fontSize, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    ControlButton* button = ControlButton::create(titleLabel, background);
    // An empty handler is not registered, so a caller can pass none and add one later.
    if (handler) button->addHandlerForControlEvents(std::move(handler), ControlEvent::TOUCH_UP_INSIDE);
    button->setPreferredSize(size);
    button->setZoomOnTouchDown(false);

    Scale9Sprite* pressed = nullptr;
    if (useCaps) {
        // Reuses the rectangles measured on the normal picture, so the pressed picture needs the
        // same dimensions and cap layout to be cut in the right places.
        pressed = Scale9Sprite::create(pressedPicture, pictureRect, capInsets);
        pressed->setContentSize(size);
    } else {
        pressed = Scale9Sprite::create(pressedPicture);
    }
    button->setBackgroundSpriteForState(pressed, ControlState::HIGHLIGHTED);

    button->setAnchorPoint(Vec2(0, 0));
    button->setTitleColorForState(titleColor, ControlState::NORMAL);
    button->setTitleColorForState(pressedTitleColor, ControlState::HIGHLIGHTED);
    return button;
}

ControlButton* createBtnNotScale(const std::string& normalPicture, const std::string& pressedPicture,
                                 const std::string& title, const std::string& font, int fontSize,
                                 Control::Handler handler, const Color3B& titleColor,
                                 const Color3B& pressedTitleColor) {
    // The zero caps are never read, since useCaps is false.
    return createBtn(normalPicture, pressedPicture, title, 0, 0, font, fontSize, std::move(handler),
                     titleColor, pressedTitleColor, false);
}

ControlButton* createBtnScale(const std::string& normalPicture, const std::string& pressedPicture,
                              const std::string& title, int capWidth, int capHeight, const std::string& font,
                              int fontSize, Control::Handler handler, const Color3B& titleColor,
                              const Color3B& pressedTitleColor) {
    return createBtn(normalPicture, pressedPicture, title, capWidth, capHeight, font, fontSize,
                     std::move(handler), titleColor, pressedTitleColor, true);
}

ControlButton* createPictureButton(const std::string& normalPicture, const std::string& highlightedPicture,
                                   const std::string& title, int fontSize) {
    Scale9Sprite* normal = Scale9Sprite::create(normalPicture);
    Label* titleLabel = Label::createWithTTF(title, kAppFont, float(fontSize));
    ControlButton* button = ControlButton::create(titleLabel, normal);
    // The size comes from the picture alone, so a long title does not widen the button.
    button->setPreferredSize(normal->getOriginalSize());
    button->setZoomOnTouchDown(false);
    button->setBackgroundSpriteForState(Scale9Sprite::create(highlightedPicture), ControlState::HIGHLIGHTED);
    button->setAnchorPoint(Vec2(0, 0));
    return button;
}
