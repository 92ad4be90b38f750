/*
 * Makes rectangles of one colour that fill the canvas or a given size. Each create() goes through
 * makeLayerColor and ends in initWithColor, which splits the colour into m_color and m_opacity;
 * draw() joins the colour with the opacity that visit() worked out.
 */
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
    // The size is read once, at creation; a later change of the director's size does not resize
    // the layer.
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
    // The opacity passed in already combines m_opacity with what the parents cascade: alpha 128
    // under a parent shown at 128 draws at 64.
    renderer.drawSolidRect(Rect(0, 0, m_contentSize.width, m_contentSize.height), transform,
                           Color4B(m_color, opacity), BlendFunc{});
}

}  // namespace engine
