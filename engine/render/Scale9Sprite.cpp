#include "engine/render/Scale9Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

Scale9Sprite* Scale9Sprite::create() {
    auto* sprite = new Scale9Sprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename) {
    Scale9Sprite* sprite = create();
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
        log("Scale9Sprite: cannot load %s; the sprite stays empty", filename.c_str());
    else
        sprite->initWithTexture(texture, Rect(Vec2(), texture->getContentSize()), Rect::ZERO);
    return sprite;
}

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& rect, const Rect& capInsets) {
    Scale9Sprite* sprite = create();
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
        log("Scale9Sprite: cannot load %s; the sprite stays empty", filename.c_str());
    else
        sprite->initWithTexture(texture, rect.size.width > 0 ? rect : Rect(Vec2(), texture->getContentSize()),
                                capInsets);
    return sprite;
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& filename) {
    return create(filename, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    Scale9Sprite* sprite = create();
    if (texture) sprite->initWithTexture(texture, rect, capInsets);
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    Scale9Sprite* sprite = create();
    if (frame) sprite->initWithTexture(frame->getTexture(), frame->getRect(), capInsets);
    return sprite;
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    dropComposed();
    m_texture = texture;
    m_rect = rect;
    m_capInsets = capInsets;
    setContentSize(rect.size);
    return texture != nullptr;
}

namespace {

// Composed pictures above this many pixels are not kept (a full-window panel would cost more memory
// than the copies it saves).
constexpr float kMaxComposedPixels = 1024.0f * 1024.0f;

}  // namespace

void Scale9Sprite::sourceSlices(float& left, float& top, float& centreW, float& centreH) const {
    const float w = m_rect.size.width, h = m_rect.size.height;
    if (m_capInsets.size.width <= 0 && m_capInsets.size.height <= 0 && m_capInsets.origin == Vec2()) {
        left = w / 3, top = h / 3, centreW = w / 3, centreH = h / 3;
    } else {
        left = std::clamp(m_capInsets.origin.x, 0.0f, w);
        top = std::clamp(m_capInsets.origin.y, 0.0f, h);
        centreW = std::clamp(m_capInsets.size.width, 0.0f, w - left);
        centreH = std::clamp(m_capInsets.size.height, 0.0f, h - top);
    }
}

bool Scale9Sprite::ComposeKey::operator==(const ComposeKey& o) const {
    return renderer == o.renderer && texture == o.texture && rect.origin == o.rect.origin &&
           rect.size == o.rect.size && capInsets.origin == o.capInsets.origin &&
           capInsets.size == o.capInsets.size && size == o.size && fractionX == o.fractionX &&
           fractionY == o.fractionY;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    const float w = m_rect.size.width, h = m_rect.size.height;
    const float W = m_contentSize.width, H = m_contentSize.height;
    if (!m_texture || w <= 0 || h <= 0 || W <= 0 || H <= 0) return;
    const Color4B color(m_color, opacity);
    const bool onlyMoved = transform.a == 1 && transform.b == 0 && transform.c == 0 && transform.d == 1;
    float left, top, centreW, centreH;
    sourceSlices(left, top, centreW, centreH);
    const bool capsFit = left + (w - left - centreW) <= W && top + (h - top - centreH) <= H;
    // Composed only where the picture gives the slices' own pixels: the corners unscaled (a
    // shrunk corner is scaled from its visible part only), smoothed scaling (the back end's nearest
    // stretch into a picture picks other texels than its stretched copies), a place right of and
    // above the window's corner (slice edges there round away from zero). A render target's pixels
    // change under it: drawn directly every time.
    if (!renderer.isOffscreen() || !onlyMoved || blendModeOf(m_blend) != BlendMode::Normal ||
        m_texture->isRenderTarget() || !m_texture->isLinearFilter() || !capsFit || transform.tx < 0 ||
        transform.ty < 0 || W * H > kMaxComposedPixels) {
        m_lastKey = ComposeKey{};
        dropComposed();
        drawSlices(renderer, transform, color, m_blend);
        return;
    }
    const float wholeX = std::floor(transform.tx), wholeY = std::floor(transform.ty);
    ComposeKey key{&renderer,
                   m_texture,
                   m_rect,
                   m_capInsets,
                   m_contentSize,
                   transform.tx - wholeX,
                   transform.ty - wholeY};
    const bool kept = m_composed && m_composed->isValid() && m_composedKey == key;
    // Composed the second draw in a row with the same key, so that a sprite growing or sliding by
    // fractions every frame never pays for a picture it uses once.
    if (!kept) {
        dropComposed();
        const bool steady = m_lastKey == key;
        m_lastKey = key;
        if (!steady || !compose(renderer, key)) {
            drawSlices(renderer, transform, color, m_blend);
            return;
        }
    }
    m_lastKey = key;
    const Size size(float(m_composed->getPixelsWide()), float(m_composed->getPixelsHigh()));
    renderer.drawTexture(m_composed, Rect(Vec2(), size), size, AffineTransform::translation(wholeX, wholeY),
                         color, m_blend);
}

bool Scale9Sprite::compose(Renderer& renderer, const ComposeKey& key) {
    // The slices sit at the fractional part of the place inside the picture, which is drawn at the
    // whole pixel: every slice edge then rounds to the pixel it rounds to when drawn directly.
    const int width = int(std::ceil(key.fractionX + m_contentSize.width));
    const int height = int(std::ceil(key.fractionY + m_contentSize.height));
    Texture2D* target = renderer.createRenderTarget(width, height);
    if (!target) return false;
    target->retain();
    renderer.pushTarget(target);
    renderer.clear(Color4B(0, 0, 0, 0));
    drawSlices(renderer, AffineTransform::translation(key.fractionX, key.fractionY), Color4B::WHITE,
               BlendFunc::DISABLE);
    Image* image = renderer.readPixels(Rect(0, 0, float(width), float(height)));
    renderer.popTarget();
    target->release();
    Texture2D* composed = image ? renderer.createTexture(*image) : nullptr;
    if (!composed) return false;
    composed->retain();
    m_composed = composed;
    m_composedKey = key;
    return true;
}

void Scale9Sprite::dropComposed() {
    if (m_composed) m_composed->release();
    m_composed = nullptr;
    m_composedKey = ComposeKey{};
}

void Scale9Sprite::drawSlices(Renderer& renderer, const AffineTransform& transform, const Color4B& color,
                              const BlendFunc& blend) {
    const float w = m_rect.size.width, h = m_rect.size.height;
    const float W = m_contentSize.width, H = m_contentSize.height;

    float left, top, centreW, centreH;
    sourceSlices(left, top, centreW, centreH);
    const float right = w - left - centreW, bottom = h - top - centreH;

    // Destination slices (node units, y up). When the size is smaller than the caps, the caps shrink
    // in proportion and the centre vanishes.
    float dLeft = left, dRight = right, dTop = top, dBottom = bottom;
    if (left + right > W) {
        const float k = W / (left + right);
        dLeft *= k, dRight *= k;
    }
    if (top + bottom > H) {
        const float k = H / (top + bottom);
        dTop *= k, dBottom *= k;
    }
    const float srcX[4] = {0, left, left + centreW, w};
    const float dstX[4] = {0, dLeft, W - dRight, W};
    // Rows from the top of the picture; in node space the top row is at the top (y = H).
    const float srcY[4] = {0, top, top + centreH, h};
    const float dstY[4] = {H, H - dTop, dBottom, 0};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
            const float dw = dstX[col + 1] - dstX[col], dh = dstY[row] - dstY[row + 1];
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            const Rect src(m_rect.origin.x + srcX[col], m_rect.origin.y + srcY[row], sw, sh);
            const AffineTransform t =
                transform.concat(AffineTransform::translation(dstX[col], dstY[row + 1]));
            renderer.drawTexture(m_texture, src, Size(dw, dh), t, color, blend);
        }
    }
}

Scale9Sprite::~Scale9Sprite() {
    dropComposed();
    if (m_texture) m_texture->release();
}

}  // namespace engine
