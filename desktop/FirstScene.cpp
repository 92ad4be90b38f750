// Until the app's launch handler takes over this seam, a small demonstration scene: the title, a
// button and a sprite that moves to and fro.
#include "desktop/FirstScene.h"

#include "desktop/DesktopApp.h"
#include "engine/action/MoveBy.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

namespace lianzi::desktop {

void runFirstScene(DesktopApp& app) {
    (void)app;
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    const float u = win.width / 2048.0f;
    Scene* scene = Scene::create();

    Sprite* background = Sprite::create("ui/common/main_bg.png");
    if (background->hasTexture()) {
        background->setAnchorPoint(Vec2(0, 0));
        background->setScaleX(win.width / background->getContentSize().width);
        background->setScaleY(win.height / background->getContentSize().height);
        scene->addChild(background);
    } else {
        scene->addChild(LayerColor::create(Color4B(250, 244, 228, 255)));
    }

    const int fontSize = int(u * 120) / 2 * 2;
    Label* title = Label::createWithSystemFont("练字 lianzi", "fonts/hkww.ttf", float(fontSize));
    title->setColor(Color3B(37, 101, 130));
    title->setPosition(win.width * 0.5f, win.height * 0.72f);
    scene->addChild(title);

    const std::string buttonPicture = "ui/ipad/mainmenu/FM_btn_kaishi.png";
    Label* caption =
        Label::createWithSystemFont("开始", "fonts/hkww.ttf", float(int(fontSize * 0.9f) / 2 * 2));
    ControlButton* button = ControlButton::create(caption, Scale9Sprite::create(buttonPicture));
    button->setBackgroundSpriteForState(Scale9Sprite::create("ui/ipad/mainmenu/FM_btn_kaishi_sel.png"),
                                        ControlState::HIGHLIGHTED);
    button->setTitleColorForState(Color3B::WHITE, ControlState::NORMAL);
    button->setTitleColorForState(Color3B(39, 203, 148), ControlState::HIGHLIGHTED);
    button->setZoomOnTouchDown(false);
    button->setPosition(win.width * 0.5f, win.height * 0.42f);
    button->addTouchUpInsideHandler([](Ref*) { log("lianzi: the demonstration button was pressed"); });
    scene->addChild(button);

    Sprite* mover = Sprite::create("ui/common/qiqiu.png");
    const float travel = win.width * 0.6f;
    mover->setPosition(win.width * 0.2f, win.height * 0.18f);
    mover->setScale(win.height / 1536.0f);
    mover->runAction(RepeatForever::create(Sequence::create(
        MoveBy::create(2.0f, Vec2(travel, 0)), MoveBy::create(2.0f, Vec2(-travel, 0)), nullptr)));
    scene->addChild(mover);

    director->runWithScene(scene);
}

}  // namespace lianzi::desktop
