/*
 * Builds the scene for one level around the shared hub and switches between the app's other
 * screens. Opening a level makes a new GameViewController, which takes the one MapLayer out of its
 * old parent, lets it load the level and adds it as its own child. The other screens go through
 * gotoScreen, which asks the observer first, then makes the scene, and replaces the running one
 * only when there is a scene to show.
 */
#include "Classes/scene/GameViewController.h"

#include "Classes/scene/GuankaViewController.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/MenuViewController.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
std::function<bool(AppScreen)>& screenObserver() {
    static std::function<bool(AppScreen)> observer;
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
    // A layer that fails to initialise leaves the scene empty; the scene itself is still returned.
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
    // Must follow the removal above: leaving a running scene calls MapLayer::onExit, which removes
    // the hub's children, so a lesson view hosted before that would be taken out again.
    hub->initWithLevel(level);
    addChild(hub);
    return true;
}

void gotoScreen(AppScreen screen) {
    // The emptiness test comes first because calling an empty std::function throws.
    if (screenObserver() && screenObserver()(screen)) return;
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

Scene* createMainMenuScene() {
    return MenuViewController::scene();
}
Scene* createLevelSelectScene() {
    return GuankaViewController::scene();
}
// The records browser defines the strong one.
__attribute__((weak)) Scene* createZiHistoryScene() {
    return nullptr;
}

namespace detail {
void setScreenObserver(std::function<bool(AppScreen)> observer) {
    screenObserver() = std::move(observer);
}
}  // namespace detail
