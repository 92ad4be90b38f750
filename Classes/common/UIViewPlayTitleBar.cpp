/*
 * Lays out a bar once, in initWithFrame, from the frame cut to whole numbers: the background is
 * scaled to fill it, then the title and the back button are placed on top. A tap on the button
 * passes straight to the delegate, and nothing here changes the layout afterwards.
 */
#include "Classes/common/UIViewPlayTitleBar.h"

#include <algorithm>

#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/WholeFrame.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

UIViewPlayTitleBar* UIViewPlayTitleBar::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewPlayTitleBar>(rect);
}

bool UIViewPlayTitleBar::initWithFrame(const Rect& rect) {
    if (!Control::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    m_frame = placeAtWholeFrame(this, rect);
    const float u = getLayoutUnit();
    const float margin = float(int(u * 40));
    m_fontSize = getStandardFontSize();
    const Size size = m_frame.size;

    m_background = Sprite::create("ui/navibar/bg.png");
    m_background->setAnchorPoint(Vec2(0, 0));
    m_background->setPosition(0, 0);
    const Size picture = m_background->getContentSize();
    // An empty picture is left unscaled, since the divisions need a size above zero. A picture 500
    // wide in a bar 1000 wide gets a horizontal scale of 2.
    if (picture.width > 0 && picture.height > 0) {
        m_background->setScaleX(size.width / picture.width);
        m_background->setScaleY(size.height / picture.height);
    }
    addChild(m_background);

    // Taking the margin off both sides keeps the title centred on the bar. The label has the bar's
    // full height so that its vertical centring works.
    m_titleLabel =
        Label::createWithTTF(" ", kAppFont, float(m_fontSize), Size(size.width - 2 * margin, size.height),
                             TextHAlignment::CENTER, TextVAlignment::CENTER);
    m_titleLabel->setAnchorPoint(Vec2(0, 0));
    m_titleLabel->setPosition(margin, 0);
    m_titleLabel->setColor(Color3B::WHITE);
    addChild(m_titleLabel);

    m_backButton = createPictureButton("ui/navibar/back.png", "ui/navibar/back_d.png", "", m_fontSize);
    // Never smaller than a finger's target on the device, however narrow the window.
    const Size buttonSize = m_backButton->getContentSize();
    const float shortest = std::min(buttonSize.width, buttonSize.height);
    // Uses the unscaled size, so the quotient is itself a scale. The larger value wins, and an
    // empty picture gets plain u.
    m_backButton->setScale(shortest > 0 ? std::max(u, minimumTargetSize() / shortest) : u);
    // Must follow setScale: the scaled height is what gets centred.
    const float buttonHeight = m_backButton->getBoundingBox().size.height;
    m_backButton->setPosition(margin, (size.height - buttonHeight) / 2);
    m_backButton->addTouchUpInsideHandler([this](Ref*) {
        // Holds the bar during the callback, in which the delegate may remove it along with its
        // screen.
        RefPtr<UIViewPlayTitleBar> self(this);
        if (m_delegate) m_delegate->viewPlayTitleBarDidClickBack(this);
    });
    addChild(m_backButton);
    return true;
}
