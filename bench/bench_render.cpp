// Frame cost of the offscreen software renderer at 2048x1536 and 1024x768 (median frame time):
//   BM_LessonLikeScene             the writing lesson (background, sheet, character, two ink layers,
//                                  markers, buttons, a label)
//   BM_DialogOverLesson            the same with the app's dialog over it (box, full-window dimming
//                                  layer, title, message, two buttons)
//   BM_CompletionPanelOverLesson   the same with the completion panel's look over it (full-window
//                                  (27, 28, 30) layer at opacity 153, particle effect, a sprite,
//                                  three fading fireworks)
//   BM_MenuLikeScene               the main menu's look (background, balloon, particle effect, logo,
//                                  buttons with titles)
//   BM_FullWindowSprite            one full-window picture
//   BM_ScreenLikeScene             background, two full-window blended pictures, 20 blended sprites,
//                                  a label
#include <benchmark/benchmark.h>

#include "Classes/common/UIViewAlert.h"
#include "bench/harness/FrameTimer.h"
#include "engine/action/DelayTime.h"
#include "engine/action/FadeIn.h"
#include "engine/action/FadeOut.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/Sequence.h"
#include "engine/render/DrawTrianglesNode.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

using namespace engine;
using lianzi::bench::FrameTimer;

namespace {

Sprite* fullWindow(const std::string& picture, const Size& win) {
    Sprite* s = Sprite::create(picture);
    s->setAnchorPoint(Vec2(0, 0));
    if (s->hasTexture()) {
        s->setScaleX(win.width / s->getContentSize().width);
        s->setScaleY(win.height / s->getContentSize().height);
    }
    return s;
}

void BM_FullWindowSprite(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    const Size win = Director::getInstance()->getWinSize();
    Scene* scene = Scene::create();
    scene->addChild(fullWindow("ui/common/main_bg.png", win));
    timer.run(scene);
    timer.measure(state);
}

void BM_ScreenLikeScene(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    const Size win = Director::getInstance()->getWinSize();
    Scene* scene = Scene::create();
    scene->addChild(fullWindow("ui/common/main_bg.png", win));
    Sprite* layer1 = fullWindow("ui/common/GK_beijing.png", win);
    layer1->setOpacity(160);
    scene->addChild(layer1);
    Sprite* layer2 = fullWindow("ui/common/main_bg.png", win);
    layer2->setOpacity(80);
    scene->addChild(layer2);
    for (int i = 0; i < 20; ++i) {
        Sprite* s = Sprite::create("ui/common/qiqiu.png");
        s->setPosition(win.width * (0.05f + 0.045f * i), win.height * (0.2f + 0.03f * i));
        s->setScale(win.height / 1536.0f);
        scene->addChild(s);
    }
    Label* label = Label::createWithSystemFont("练字 lianzi", "fonts/hkww.ttf", win.width * 120 / 2048);
    label->setPosition(win.width / 2, win.height * 0.8f);
    scene->addChild(label);
    timer.run(scene);
    timer.measure(state);
}

// Shaped like the writing lesson: background, writing sheet, the character picture, two
// window-sized render textures holding a few strokes of ink, guide markers, buttons and a label.
Scene* lessonLikeScene() {
    const Size win = Director::getInstance()->getWinSize();
    const float k = win.height / 1536.0f;
    Scene* scene = Scene::create();
    scene->addChild(fullWindow("ui/common/GK_beijing.png", win));
    Sprite* sheet = Sprite::create("data/qiaolumen/common/writing_sheet_bg@2x~ipad.png");
    sheet->setAnchorPoint(Vec2(0, 0));
    sheet->setScale(k);
    const float sheetX = win.width - (sheet->getContentSize().width + 72) * k;
    const float sheetY = (win.height - sheet->getContentSize().height * k) / 2;
    sheet->setPosition(sheetX, sheetY);
    scene->addChild(sheet);
    Sprite* letter = Sprite::create("data/qiaolumen/letter/ren2@2x~ipad.png");
    letter->setAnchorPoint(Vec2(0, 0));
    letter->setScale(k);
    letter->setPosition(win.width - letter->getContentSize().width * k, sheetY);
    scene->addChild(letter);
    Node* pad = Node::create();
    pad->setPosition(sheetX, sheetY);
    scene->addChild(pad);
    for (int layer = 0; layer < 2; ++layer) {
        RenderTexture* rt = RenderTexture::create(int(win.width), int(win.height));
        rt->setContentSize(Size(1200 * k, 1200 * k));
        pad->addChild(rt);
        DrawTrianglesNode* ink = DrawTrianglesNode::create();
        for (int i = 0; i < 300; ++i) {
            const Vec2 p(200 * k + i * 2.5f * k, 300 * k + layer * 300 * k + (i % 40) * 3 * k);
            ink->addTriangle(p, p + Vec2(30 * k, 0), p + Vec2(0, 30 * k), Color4B(30, 30, 30, 255));
        }
        rt->begin();
        rt->drawNode(ink);
        rt->end();
    }
    for (int i = 0; i < 8; ++i) {
        Sprite* marker = Sprite::create("data/qiaolumen/common/writing_guide_point_end@2x~ipad.png");
        marker->setScale(k);
        marker->setPosition(sheetX + (200 + i * 100) * k, sheetY + 600 * k);
        scene->addChild(marker);
    }
    for (int i = 0; i < 5; ++i) {
        Sprite* button = Sprite::create("data/qiaolumen/common/nextBtn@2x~ipad.png");
        button->setScale(k);
        button->setPosition(150 * k, (300 + i * 220) * k);
        scene->addChild(button);
    }
    Label* label = Label::createWithSystemFont("人 rén", "fonts/hkww.ttf", 120 * win.width / 2048);
    label->setPosition(300 * k, win.height - 120 * k);
    scene->addChild(label);
    return scene;
}

void BM_LessonLikeScene(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    timer.run(lessonLikeScene());
    timer.measure(state);
}

// The app's own dialog, as the lesson shows it when the child leaves with the back key.
void BM_DialogOverLesson(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    Scene* scene = lessonLikeScene();
    scene->addChild(UIViewAlert::create("退出练习", "亲，确定要离开这个字吗？", {"确定", "取消"}));
    timer.run(scene);
    timer.measure(state);
}

// Built like the completion panel (which closes itself after its animation, so it is not used
// as it is): the dimming layer, the particle effect at the centre, the object and three fireworks.
void BM_CompletionPanelOverLesson(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    const Size win = Director::getInstance()->getWinSize();
    const float u = win.width / 2048.0f;
    Scene* scene = lessonLikeScene();
    scene->addChild(LayerColor::create(Color4B(27, 28, 30, 153), win.width, win.height));
    ParticleSystem* effect = ParticleSystem::create("ui/main_bg_effect2.plist");
    effect->setPosition(win.width * 0.5f, win.height * 0.5f);
    scene->addChild(effect);
    Sprite* object = Sprite::create("data/qiaolumen/common/animate/Animation_element_objectB1@2x~ipad.png");
    object->setScale(u);
    object->setAnchorPoint(Vec2(0, 0));
    object->setPosition(win.width * 0.4f, win.height * 0.5f);
    scene->addChild(object);
    for (int i = 0; i < 3; ++i) {
        Sprite* fireworks = Sprite::create("data/qiaolumen/common/animate/Animation_element_fireworks" +
                                           std::to_string(i + 1) + "@2x~ipad.png");
        fireworks->setScale(u);
        fireworks->setAnchorPoint(Vec2(0, 0));
        // Fading in and out all the time, as each firework does once.
        fireworks->runAction(RepeatForever::create(
            Sequence::create(FadeIn::create(0.5f), FadeOut::create(0.5f), DelayTime::create(0.2f * i))));
        fireworks->setPosition(win.width * (0.05f + 0.3f * i), 80 * u);
        scene->addChild(fireworks);
    }
    timer.run(scene, 120);  // two seconds: the effect fills up
    timer.measure(state);
}

// Shaped like the main menu: background, balloon, the particle effect, the logo and a row of
// three buttons with titles.
void BM_MenuLikeScene(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
    const Size win = Director::getInstance()->getWinSize();
    const float u = win.width / 2048.0f;
    Scene* scene = Scene::create();
    scene->addChild(fullWindow("ui/common/main_bg.png", win));
    Sprite* balloon = Sprite::create("ui/common/qiqiu.png");
    balloon->setScale(u);
    balloon->setAnchorPoint(Vec2(0, 0));
    balloon->setPosition(200 * u, win.height - 600 * u);
    scene->addChild(balloon);
    ParticleSystem* effect = ParticleSystem::create("ui/main_bg_effect2.plist");
    effect->setPosition(win.width * 0.5f, win.height * 0.5f);
    scene->addChild(effect);
    Sprite* logo = Sprite::create("ui/logo_qiaolumen.png");
    logo->setScale(2 * u);
    logo->setPosition(win.width * 0.5f, win.height * 0.6f);
    scene->addChild(logo);
    const char* titles[3] = {"字库", "记录", "设置"};
    for (int i = 0; i < 3; ++i) {
        Sprite* button = Sprite::create("ui/ipad/mainmenu/FM_btn_kaishi.png");
        button->setPosition(win.width * (0.25f + 0.25f * i), win.height * 0.2f);
        scene->addChild(button);
        Label* title = Label::createWithSystemFont(titles[i], "fonts/hkww.ttf", 120 * u);
        title->setPosition(button->getPosition());
        scene->addChild(title);
    }
    timer.run(scene, 120);  // two seconds: the effect fills up
    timer.measure(state);
}

}  // namespace

BENCHMARK(BM_LessonLikeScene)
    ->Args({2048, 1536})
    ->Args({1024, 768})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogOverLesson)
    ->Args({2048, 1536})
    ->Args({1024, 768})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionPanelOverLesson)
    ->Args({2048, 1536})
    ->Args({1024, 768})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuLikeScene)
    ->Args({2048, 1536})
    ->Args({1024, 768})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWindowSprite)
    ->Args({2048, 1536})
    ->Args({1024, 768})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenLikeScene)
    ->Args({2048, 1536})
    ->Args({1024, 768})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
