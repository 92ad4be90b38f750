#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
template <typename... Args>
LayerColor* makeLayerColor(Args... args) {
    LayerColor* l = new LayerColor();
    bool ok = false;
    if constexpr (sizeof...(Args) == 0) {
        ok = l->init();
    } else {
        ok = l->initWithColor(args...);
    }
    if (!ok) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}
}  // namespace

LayerColor* LayerColor::create() {
    return makeLayerColor();
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size& win = Director::getInstance()->getWinSize();
    return makeLayerColor(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return makeLayerColor(color, width, height);
}

bool LayerColor::init() {
    const Size& win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    m_color = Color3B(color.r, color.g, color.b);
    m_opacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    // Fully transparent layers are common (screens use them as plain containers): draw nothing.
    if (opacity == 0 || m_contentSize.width <= 0 || m_contentSize.height <= 0) return;
    Color4B color(m_color, opacity);
    const float w = m_contentSize.width, h = m_contentSize.height;
    V2F_C4B vertices[4] = {{transform.apply({0, 0}), color},
                           {transform.apply({w, 0}), color},
                           {transform.apply({w, h}), color},
                           {transform.apply({0, h}), color}};
    // 0,1,3 / 1,2,3: the software back end turns an axis-aligned 0,1,2 / 0,2,3 quad into a fill
    // rectangle that ignores the blend mode.
    static const uint16_t kIndices[6] = {0, 1, 3, 1, 2, 3};
    renderer.drawTriangles(vertices, 4, kIndices, 6, BlendFunc{});
}

}  // namespace engine
