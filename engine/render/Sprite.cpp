/*
 * Shows part of a texture as a scene node. The factories build on create() and then fill the
 * sprite through initWithTexture or setSpriteFrame; with no texture to give, the sprite stays
 * empty. Later changes swap the retained texture, the rectangle or both, and setTextureRect keeps
 * the content size in step. draw() hands the current state to the renderer as one quad.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& filename) {
    Sprite* sprite = create();
    // The result is ignored on purpose: after a failed load the caller still gets a sprite, only
    // without a texture.
    if (sprite) sprite->initWithFile(filename);
    return sprite;
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Sprite* sprite = create();
    if (!sprite) return nullptr;
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (texture)
        sprite->initWithTexture(texture, rect);
    else
        log("Sprite: cannot load %s; the sprite stays empty", filename.c_str());
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = create();
    if (sprite && texture) sprite->initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    Sprite* sprite = create();
    if (sprite && texture) sprite->initWithTexture(texture, rect);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* sprite = create();
    if (sprite && frame) sprite->setSpriteFrame(frame);
    return sprite;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        log("Sprite: cannot load %s; the sprite stays empty", filename.c_str());
        return false;
    }
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    // Retain comes before release, so passing the texture already held cannot free it in between.
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    setTextureRect(rect);
    return texture != nullptr;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == m_texture) return;
    // Read before the swap, since it depends on the old texture. A sprite showing a 32x32 cell at
    // (64, 0) shows the same cell of the new texture. After setTexture(nullptr) m_rect stays, but
    // the next texture counts as the first one and shows whole.
    const bool hadRect = m_texture && m_rect.size.width > 0 && m_rect.size.height > 0;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    changed();
    if (texture && !hadRect) setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        log("Sprite: cannot load %s; the sprite keeps its picture", filename.c_str());
        return;
    }
    setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect) {
    if (!(m_rect == rect)) changed();
    m_rect = rect;
    // Runs even for an equal rectangle, so a content size set separately is put back to the
    // rectangle's size.
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    Texture2D* texture = frame->getTexture();
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    // Must compare before m_texture is overwritten; a changed rectangle is reported by
    // setTextureRect.
    if (m_texture != texture) changed();
    m_texture = texture;
    setTextureRect(frame->getRect());
}

SpriteFrame* Sprite::getSpriteFrame() const {
    return m_texture ? SpriteFrame::createWithTexture(m_texture, m_rect) : nullptr;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares texture and rectangle, not the frame object, because the sprite keeps no frame and
    // getSpriteFrame makes a new one per call.
    return frame && frame->getTexture() == m_texture && frame->getRect() == m_rect;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    // The quad takes its size from m_rect, not the content size, so setContentSize alone does not
    // stretch the picture; scaling comes through `transform`.
    renderer.drawTexture(m_texture, m_rect, m_rect.size, transform, Color4B(m_color, opacity), m_blend,
                         m_flipX, m_flipY);
}

Sprite::~Sprite() {
    if (m_texture) m_texture->release();
}

}  // namespace engine
