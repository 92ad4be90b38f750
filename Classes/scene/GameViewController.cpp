#include "Classes/scene/GameViewController.h"

#include "Classes/scene/MapLayer.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
std::function<void(AppScreen)>& screenObserver() {
    static std::function<void(AppScreen)> observer;
    return observer;
}

const char* screenName(AppScreen screen) {
    switch (screen) {
        case AppScreen::MainMenu:
            return "main menu";
        case AppScreen::LevelSelect:
            return "level selection";
        case AppScreen::ZiHistory:
            return "writing records";
    }
    return "?";
}
}  // namespace

Scene* GameViewController::sceneWithLevel(int level) {
    Scene* scene = Scene::create();
    if (GameViewController* layer = createWithMap(level)) scene->addChild(layer);
    return scene;
}

GameViewController* GameViewController::createWithMap(int level) {
    return createAndInit<GameViewController>(level);
}

bool GameViewController::initWithMap(int level) {
    if (!LayerEx::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B(0, 0, 0, 0), win.width, win.height));
    MapLayer* hub = MapLayer::sharedMapLayer();
    // The hub moves from the scene being replaced; leaving it hides the banner and lets the lesson go.
    if (hub->getParent()) hub->removeFromParentAndCleanup(false);
    hub->initWithLevel(level);
    addChild(hub);
    return true;
}

void gotoScreen(AppScreen screen) {
    if (screenObserver()) screenObserver()(screen);
    Scene* scene = nullptr;
    switch (screen) {
        case AppScreen::MainMenu:
            scene = createMainMenuScene();
            break;
        case AppScreen::LevelSelect:
            scene = createLevelSelectScene();
            break;
        case AppScreen::ZiHistory:
            scene = createZiHistoryScene();
            break;
    }
    if (!scene) {
        log("gotoScreen: no %s in this build; staying", screenName(screen));
        return;
    }
    Director::getInstance()->replaceScene(scene);
}

__attribute__((weak)) Scene* createMainMenuScene() {
    return nullptr;
}
__attribute__((weak)) Scene* createLevelSelectScene() {
    return nullptr;
}
__attribute__((weak)) Scene* createZiHistoryScene() {
    return nullptr;
}

namespace detail {
void setScreenObserver(std::function<void(AppScreen)> observer) {
    screenObserver() = std::move(observer);
}
}  // namespace detail
