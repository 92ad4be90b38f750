#include "Classes/AppDelegate.h"

#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// The first scene of a run. A plain coloured scene stands in until the main menu exists.
Scene* createFirstScene() {
    Scene* scene = Scene::create();
    const Size& win = Director::getInstance()->getWinSize();
    scene->addChild(LayerColor::create(Color4B(250, 246, 236, 255), win.width, win.height));
    return scene;
}

}  // namespace

AppDelegate::AppDelegate(std::function<void(const char* title)> createView)
    : m_createView(std::move(createView)) {}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getRenderer() && m_createView) m_createView("My Game");
    // The engine draws no statistics overlay, so there is nothing to switch off.
    director->setAnimationInterval(1.0 / 60.0);

    loadLaunchState();
    cleanCache();

    director->runWithScene(createFirstScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}
