// Frame cost of the offscreen software renderer: a full-window picture, and a screen-like scene
// (background, two full-window blended layers, 20 blended sprites, a label), at 2048x1536 and
// 1024x768. Reports the median frame time.
#include <benchmark/benchmark.h>

#include "bench/harness/FrameTimer.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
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

}  // namespace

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
