/*
 * Builds the common pieces of a full-window screen and attaches each to the node passed in. The
 * pointers returned are for further adjustment; the calls do not depend on each other, but their
 * order decides which piece is drawn over which.
 */
#include "Classes/common/ScreenPreamble.h"

#include <utility>

#include "Classes/common/NodeUtil.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

using namespace engine;

Sprite* addCoverBackground(Node* screen, const std::string& picture) {
    Sprite* background = Sprite::create(picture);
    background->setAnchorPoint(Vec2(0, 0));
    // This position lasts only for a picture without size, which setNodeCoverWin leaves alone;
    // otherwise that call computes its own from the bottom-left anchor set above.
    background->setPosition(Vec2(0, 0));
    setNodeCoverWin(background);
    screen->addChild(background);
    return background;
}

ParticleSystem* addCentredSparkles(Node* screen, const std::string& plist) {
    const Size win = Director::getInstance()->getWinSize();
    ParticleSystem* sparkles = ParticleSystem::create(plist);
    sparkles->setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    screen->addChild(sparkles);
    return sparkles;
}

EventListenerKeyboard* listenForBackKey(Node* screen, std::function<void()> onBack, bool swallow) {
    auto* keys = EventListenerKeyboard::create();
    keys->setSwallowKeys(swallow);
    keys->onKeyReleased = [onBack = std::move(onBack)](KeyCode key) {
        // Acts on release, not on press; other keys and an empty onBack are ignored.
        if (key == KeyCode::Back && onBack) onBack();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, screen);
    return keys;
}
