#include "Classes/AppDelegate.h"

#include "Classes/GameState.h"
#include "Classes/common/HostBridge.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/AppCheckVersion.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/MenuViewController.h"
#include "Classes/scene/MoreAppViewController.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {
AppDelegate* s_running = nullptr;
}  // namespace

AppDelegate::AppDelegate(std::function<void(const char* title)> createView)
    : m_createView(std::move(createView)), m_previous(s_running) {
    s_running = this;
}

AppDelegate::~AppDelegate() {
    // The screens go with the app: off the stage, the panel closed, the hub's lesson view with it.
    if (m_appCenter) m_appCenter->close();
    if (m_hub) m_hub->removeFromParentAndCleanup(true);
    // Apps end in the reverse order of their making; one that ends out of turn is only taken out.
    if (s_running == this) {
        s_running = m_previous;
        return;
    }
    for (AppDelegate* app = s_running; app; app = app->m_previous) {
        if (app->m_previous == this) {
            app->m_previous = m_previous;
            break;
        }
    }
}

AppDelegate* AppDelegate::running() {
    return s_running;
}

AppDelegate& runningApp() {
    if (s_running) return *s_running;
    // Never destroyed: what it holds goes with the process, not after the engine.
    static AppDelegate* standIn = [] {
        log("app: none is running; one of its own stands in");
        AppDelegate* app = new AppDelegate();
        s_running = app->m_previous;  // it stands in only while no other app runs
        return app;
    }();
    return *standIn;
}

MapLayer* AppDelegate::getHub() {
    if (!m_hub) m_hub = createAndInit<MapLayer>();
    return m_hub;
}

AppCheckVersion* AppDelegate::getVersionCheck() {
    if (!m_versionCheck) m_versionCheck = AppCheckVersion::create();
    return m_versionCheck;
}

MoreAppViewController* AppDelegate::getAppCenter() {
    if (!m_appCenter) m_appCenter = MoreAppViewController::create();
    return m_appCenter;
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (!director->getRenderer() && m_createView) m_createView("My Game");
    // The engine draws no statistics overlay, so there is nothing to switch off.
    director->setAnimationInterval(1.0 / 60.0);

    loadLaunchState();
    cleanCache();
    m_wordSaver.reset();
    m_wordSaver = std::make_unique<WordSaver>();
    // A save cut off by a crash or a kill is completed or cleared away before anything lists them.
    recoverWordSavesInBackground();
    // Records made again from their pictures name only the character: the course has the rest.
    DBZihistory::setCourseFiller([](PicInfo* record) {
        if (!gameState().arrayWords) return;
        for (Ref* w : *gameState().arrayWords) {
            auto* word = static_cast<PicInfo*>(w);
            if (word->keyZi != record->keyZi) continue;
            if (record->title.empty()) record->title = word->title;
            if (record->thumb.empty()) record->thumb = word->thumb;
            return;
        }
    });

    director->runWithScene(MenuViewController::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}

void AppDelegate::applicationWillTerminate() {
    // Its end drains the saves.
    m_wordSaver.reset();
}
