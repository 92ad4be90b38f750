#include "engine/render/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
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
    m_texture = texture;
    m_rect = rect;
    m_capInsets = capInsets;
    setContentSize(rect.size);
    return texture != nullptr;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    const float w = m_rect.size.width, h = m_rect.size.height;
    const float W = m_contentSize.width, H = m_contentSize.height;
    if (!m_texture || w <= 0 || h <= 0 || W <= 0 || H <= 0) return;

    // Source slices (picture pixels).
    float left, top, centreW, centreH;
    if (m_capInsets.size.width <= 0 && m_capInsets.size.height <= 0 && m_capInsets.origin == Vec2()) {
        left = w / 3, top = h / 3, centreW = w / 3, centreH = h / 3;
    } else {
        left = std::clamp(m_capInsets.origin.x, 0.0f, w);
        top = std::clamp(m_capInsets.origin.y, 0.0f, h);
        centreW = std::clamp(m_capInsets.size.width, 0.0f, w - left);
        centreH = std::clamp(m_capInsets.size.height, 0.0f, h - top);
    }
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
    const Color4B color(m_color, opacity);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const float sw = srcX[col + 1] - srcX[col], sh = srcY[row + 1] - srcY[row];
            const float dw = dstX[col + 1] - dstX[col], dh = dstY[row] - dstY[row + 1];
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            const Rect src(m_rect.origin.x + srcX[col], m_rect.origin.y + srcY[row], sw, sh);
            const AffineTransform t =
                transform.concat(AffineTransform::translation(dstX[col], dstY[row + 1]));
            renderer.drawTexture(m_texture, src, Size(dw, dh), t, color, m_blend);
        }
    }
}

Scale9Sprite::~Scale9Sprite() {
    if (m_texture) m_texture->release();
}

}  // namespace engine
