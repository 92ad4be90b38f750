// What the page (web/shell.html, web/persist.js) asks of the running app: the browser's back
// button, and telling the child's parent that the browser's storage refused the data folder's
// changes.
#include "web/PageCalls.h"

#include <emscripten.h>

#include <string>
#include <vector>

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

// Only characters of these texts are in the browser build's second font (scripts/web makes it
// from this file): the app's own font holds only what the app's screens write.
constexpr const char* kStorageAlertTitle = "存储空间不足";
constexpr const char* kStorageAlertText = "存储空间不足…刚写的字没能保存。请清理浏览器的存储空间。";

RefPtr<UIViewAlert> s_storageAlert;
bool s_storageAlertWanted = false;

class StorageAlertDelegate : public UIViewAlertDelegate {
public:
    void viewAlertClick(UIViewAlert*, int) override { s_storageAlertWanted = false; }
};
StorageAlertDelegate s_storageAlertDelegate;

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
// dialog says so until the parent has seen it (web/persist.js asks again after new failures).
EMSCRIPTEN_KEEPALIVE void lianzi_storage_failed() {
    s_storageAlertWanted = true;
    lianzi::web::keepStorageAlertShown();
}

}  // extern "C"

namespace lianzi::web {

void keepStorageAlertShown() {
    if (!s_storageAlertWanted) return;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || (s_storageAlert && s_storageAlert->getParent() == scene)) return;
    if (s_storageAlert && s_storageAlert->getParent()) s_storageAlert->removeFromParent();
    s_storageAlert =
        UIViewAlert::create(kStorageAlertTitle, kStorageAlertText, std::vector<std::string>{"知道了"});
    if (!s_storageAlert) return;
    s_storageAlert->setDelegate(&s_storageAlertDelegate);
    s_storageAlert->show();
}

}  // namespace lianzi::web
