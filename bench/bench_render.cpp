// Frame cost of the offscreen software renderer: a full-window picture, and a screen-like scene
// (background, two full-window blended layers, 20 blended sprites, a label), at 2048x1536 and
// 1024x768. Reports the median frame time.
#include <benchmark/benchmark.h>

#include "bench/harness/FrameTimer.h"
#include "engine/render/DrawTrianglesNode.h"
#include "engine/render/Label.h"
#include "engine/render/RenderTexture.h"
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

// Shaped like the writing lesson: background, writing sheet, the character picture, two
// window-sized render textures holding a few strokes of ink, guide markers, buttons and a label.
void BM_LessonLikeScene(benchmark::State& state) {
    FrameTimer timer(int(state.range(0)), int(state.range(1)));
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
    timer.run(scene);
    timer.measure(state);
}

}  // namespace

BENCHMARK(BM_LessonLikeScene)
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
