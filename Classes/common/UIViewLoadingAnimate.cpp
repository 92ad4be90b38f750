/*
 * Switches one view between a loading look and a failure look by showing, hiding and resizing
 * children that initWithFrame builds once. startAnimating goes through showFail(false) to leave
 * the failure look, then starts a fresh endless animation from the stored frame paths. showFail
 * changes what is visible and the size of the backing but leaves the spinner's actions alone. A
 * tap on the retry button only tells the delegate; the owner decides whether to start again.
 */
#include "Classes/common/UIViewLoadingAnimate.h"

#include <algorithm>

#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/WholeFrame.h"
#include "engine/action/Animate.h"
#include "engine/action/Animation.h"
#include "engine/action/RepeatForever.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

namespace {

// The backing's stretchable middle: the picture less 12 points on every side.
constexpr float kBackingInset = 12;

}  // namespace

UIViewLoadingAnimate* UIViewLoadingAnimate::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewLoadingAnimate>(rect);
}

bool UIViewLoadingAnimate::initWithFrame(const Rect& rect) {
    if (!Control::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    m_frame = placeAtWholeFrame(this, rect);
    const Size size = m_frame.size;
    const float u = getLayoutUnit();
    m_fontSize = getStandardFontSize();

    // Only the names, loading_animate0.png to loading_animate67.png, are stored here;
    // startAnimating adds the frames from them.
    m_framePaths.clear();
    for (int i = 0; i < kFrameCount; ++i)
        m_framePaths.push_back("ui/loadanimate/loading_animate" + std::to_string(i) + ".png");

    m_background = Scale9Sprite::create("ui/loadanimate/loading_bg.png");
    const Size picture = m_background->getOriginalSize();
    // A picture of 24 points or less either way has no middle left after the insets, so it keeps
    // the sprite's default caps.
    if (picture.width > 2 * kBackingInset && picture.height > 2 * kBackingInset)
        m_background->setCapInsets(Rect(kBackingInset, kBackingInset, picture.width - 2 * kBackingInset,
                                        picture.height - 2 * kBackingInset));
    m_background->setContentSize(Size(float(int(u * 160)), float(int(u * 160))));
    m_background->setAnchorPoint(Vec2(0, 0));
    centreBackground(size);
    m_background->setVisible(true);
    addChild(m_background);
    // False means that startAnimating leaves the backing as it is: still visible after creation,
    // hidden after stopAnimating.
    m_showBgFlag = false;

    m_animationSprite = Sprite::create();
    m_animationSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_animationSprite->setPosition(size.width / 2, size.height / 2);
    m_animationSprite->setVisible(false);
    addChild(m_animationSprite);

    const float backingHeight = m_background->getContentSize().height;
    // A third of the height left over by one text line and the small backing. With height 400,
    // font 20 and backing 80 it is 100: the message sits at 100 and the button at 2 * 100 + 20 =
    // 220. The larger failure backing does not move them.
    const int y3 = int((size.height - float(m_fontSize) - backingHeight) / 3);

    m_retryButton =
        createPictureButton("ui/common/player_reopen.png", "ui/common/player_reopen_h.png", " ", m_fontSize);
    {
        // Never smaller than a finger's target on the device.
        const Size own = m_retryButton->getContentSize();
        const float shortest = std::min(own.width, own.height);
        // The layout scale, raised when the shorter side would fall below the minimum. With a side
        // of 40, a minimum of 44 and u of 0.5 the scale is 1.1. An empty picture falls back to u.
        m_retryButton->setScale(std::max(u, shortest > 0 ? minimumTargetSize() / shortest : 0.0f));
    }
    // Read after setScale, because centring needs the scaled width.
    const float buttonWidth = m_retryButton->getBoundingBox().size.width;
    m_retryButton->setPosition((size.width - buttonWidth) * 0.5f, float(2 * y3 + m_fontSize));
    m_retryButton->addTouchUpInsideHandler([this](Ref*) {
        // Keeps the view alive until the handler returns, even if the delegate drops the last
        // other reference to it.
        RefPtr<UIViewLoadingAnimate> self(this);
        if (m_delegate) m_delegate->viewLoadingAnimateDidClickRetry(this);
    });
    m_retryButton->setVisible(false);
    addChild(m_retryButton);

    const float lineHeight = float(getHeightOfFont(kAppFont, m_fontSize));
    m_failLabel = Label::createWithTTF(" ", kAppFont, float(m_fontSize), Size(size.width, lineHeight),
                                       TextHAlignment::CENTER, TextVAlignment::CENTER);
    m_failLabel->setAnchorPoint(Vec2(0, 0));
    m_failLabel->setPosition(0, float(y3));
    m_failLabel->setColor(Color3B::WHITE);
    m_failLabel->setVisible(false);
    addChild(m_failLabel);
    return true;
}

// Call it after each resize of the backing, whose anchor is its lower-left corner. A backing
// larger than the view gets a negative position and overhangs on both sides: 600 in a view of 300
// lands at -150.
void UIViewLoadingAnimate::centreBackground(const Size& size) {
    const Size b = m_background->getContentSize();
    m_background->setPosition(float(int((size.width - b.width) * 0.5f)),
                              float(int((size.height - b.height) * 0.5f)));
}

void UIViewLoadingAnimate::startAnimating() {
    m_animationSprite->setVisible(true);
    if (m_showBgFlag) m_background->setVisible(true);
    showFail(false);

    // Clears the previous run first, or a second call would leave two animations driving the same
    // sprite.
    m_animationSprite->stopAllActions();
    Animation* animation = Animation::create();
    for (const std::string& path : m_framePaths) animation->addSpriteFrameWithFile(path);
    // Spreads one turn over the frames: 2.8 s / 68 is about 0.041 s for each.
    animation->setDelayPerUnit(kCycleSeconds / float(m_framePaths.size()));
    m_animationSprite->runAction(RepeatForever::create(Animate::create(animation)));
    m_animationSprite->setScale(getLayoutUnit() * 0.6f);
}

void UIViewLoadingAnimate::resumeAnimating() {
    // A hidden spinner means stopped or failed, and such a view stays still.
    if (m_animationSprite->isVisible() && m_animationSprite->getNumberOfRunningActions() == 0)
        startAnimating();
}

// Leaves the message and retry button as they are; showFail(false) or startAnimating hides those.
void UIViewLoadingAnimate::stopAnimating() {
    m_animationSprite->stopAllActions();
    m_animationSprite->setVisible(false);
    m_background->setVisible(false);
}

void UIViewLoadingAnimate::showFail(bool flag) {
    m_retryButton->setVisible(flag);
    m_failLabel->setVisible(flag);
    m_animationSprite->setVisible(!flag);
    const Size win = Director::getInstance()->getWinSize();
    const float u = getLayoutUnit();
    // The failure backing is sized from the window, not from the view: 600 x 360 in a window of
    // 1000 x 600. Its visibility is not touched, so after stopAnimating the failure look appears
    // without it.
    if (flag)
        m_background->setContentSize(Size(0.6f * win.width, 0.6f * win.height));
    else
        m_background->setContentSize(Size(u * 160, u * 160));
    centreBackground(getContentSize());
}

void UIViewLoadingAnimate::updateFailText(const std::string& text) {
    const float u = getLayoutUnit();
    // Keeps 16 layout units free on either side: a view 400 wide with u of 0.5 leaves 384 for the
    // text.
    const int width = int(m_frame.size.width - 2 * u * 16);
    m_failLabel->setString(getStringOfLength(text, kAppFont, float(width), m_fontSize));
}
