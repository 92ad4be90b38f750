#include "Classes/AppDelegate.h"

#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "engine/scene/Director.h"

using namespace engine;

AppDelegate::AppDelegate(std::function<void(const char* title)> createView)
    : m_createView(std::move(createView)) {}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getRenderer() && m_createView) m_createView("My Game");
    // The engine draws no statistics overlay, so there is nothing to switch off.
    director->setAnimationInterval(1.0 / 60.0);

    loadLaunchState();
    cleanCache();
    // A save cut off by a crash or a kill is completed or cleared away before anything lists them.
    recoverWordSavesInBackground();

    director->runWithScene(MenuViewController::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}
