#include "Classes/common/PopViewController.h"

#include "Classes/common/ViewTouch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

PopViewController* PopViewController::create() {
    return createAndInit<PopViewController>();
}

bool PopViewController::init() {
    if (!LayerEx::init()) return false;
    m_modalListener = EventListenerTouchOneByOne::create();
    m_modalListener->setSwallowTouches(true);
    m_modalListener->onTouchBegan = [](Touch*) { return true; };
    m_modalListener->onTouchMoved = [](Touch*) {};
    m_modalListener->onTouchEnded = [](Touch*) {};
    m_closed = true;
    return true;
}

void PopViewController::onEnter() {
    // A removal with cleanup drops the listener; a panel shown again needs it back.
    listenOnStage(this, m_modalListener.get());
    LayerEx::onEnter();
}

bool PopViewController::coversWindow() const {
    // Asked while nodes change, also while the director is being taken down: never makes one.
    Director* director = Director::getInstanceIfExists();
    if (!director || m_closed || !m_windowBackground || m_windowBackground->getParent() != this) return false;
    const Size win = director->getWinSize();
    const Size size = m_windowBackground->getContentSize();
    // At the window's origin, unscaled, and opaque all the way down.
    return isVisible() && getOpacity() == 255 && getPosition() == Vec2() && getScaleX() == 1 &&
           getScaleY() == 1 && m_windowBackground->isVisible() && m_windowBackground->getOpacity() == 255 &&
           m_windowBackground->getPosition() == Vec2() && m_windowBackground->getScaleX() == 1 &&
           m_windowBackground->getScaleY() == 1 && size.width >= win.width && size.height >= win.height;
}

void PopViewController::show() {
    Scene* scene = Director::getInstance()->getRunningScene();
    retain();
    if (getParent()) removeFromParent();
    if (scene) scene->addChild(this);
    release();
    m_closed = false;
    if (m_delegatePop) m_delegatePop->popViewControllerDidShow(this);
}

void PopViewController::close() {
    if (m_closed) return;
    m_closed = true;
    // Keep the panel (and the button being pressed, if that is how it closes) until the frame ends.
    retain();
    autorelease();
    removeFromParent();
    if (m_delegatePop) m_delegatePop->popViewControllerDidClose(this);
}
