// What the page (web/shell.html, web/persist.js) asks of the running app: the browser's back
// button, and telling the child's parent that the browser's storage refused the data folder's
// changes.
#include <emscripten.h>

#include "Classes/common/PopViewController.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/MenuViewController.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/FindNode.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

RefPtr<UIViewAlert> s_storageAlert;

// The main menu with nothing over it: there the browser's back button leaves the page.
bool menuAlone() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || !findInRunningScene<MenuViewController>()) return false;
    for (Node* child : scene->getChildren())
        if (dynamic_cast<PopViewController*>(child)) return false;
    return true;
}

}  // namespace

extern "C" {

// The browser's back button: the app's back key on any screen but the bare main menu (1), or
// nothing there (0: the page lets the browser go back).
EMSCRIPTEN_KEEPALIVE int lianzi_back() {
    Director* director = Director::getInstance();
    if (!director->getRunningScene() || menuAlone()) return 0;
    director->getEventDispatcher()->dispatchKeyPressed(KeyCode::Back);
    director->getEventDispatcher()->dispatchKeyReleased(KeyCode::Back);
    return 1;
}

// The data folder's changes could not be stored (the browser's storage is full): the app's own
// dialog says so, once while it shows.
EMSCRIPTEN_KEEPALIVE void lianzi_storage_failed() {
    if (!Director::getInstance()->getRunningScene()) return;
    if (s_storageAlert && s_storageAlert->getParent()) return;
    s_storageAlert = UIViewAlert::create("存储空间不足",
                                         "存储空间不足…刚写的字还没有保存下来。请在浏览器的设置里腾出一些"
                                         "存储空间，练字会接着保存。",
                                         std::vector<std::string>{"知道了"});
    if (s_storageAlert) s_storageAlert->show();
}

}  // extern "C"
