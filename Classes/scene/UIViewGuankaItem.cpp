/*
 * Shows one course character's thumbnail and reports taps on it. The type, index, thumbnail state
 * and scale must be set before updateInfo, which reads them to load and place the picture and to
 * make the item clickable. After that setThumbnailShown can drop and reload the texture without
 * touching the placement or the clickable state. The touch methods share m_moved, reset when a
 * touch begins inside.
 */
#include "Classes/scene/UIViewGuankaItem.h"

#include "Classes/GameState.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/ViewTouch.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/model/PicInfo.h"
#include "engine/input/TapRule.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace engine;

UIViewGuankaItem* UIViewGuankaItem::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewGuankaItem>(rect);
}

bool UIViewGuankaItem::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    m_frame = placeAtWholeFrame(this, rect);

    // No cancel handler is needed: the only state a touch leaves is m_moved, and the next touch
    // resets it.
    m_listener = makeViewTouchListener([this](Touch* t) { return onTouchBegan(t); },
                                       [this](Touch* t) { onTouchMoved(t); },
                                       [this](Touch* t) { onTouchEnded(t); }, nullptr);
    listenOnStage(this, m_listener.get());

    m_picture = Sprite::create();
    addChild(m_picture);
    return true;
}

void UIViewGuankaItem::updateInfo(const std::string& /*text*/) {
    if (m_type != kTypeLevel) return;
    PicInfo* word =
        gameState().arrayWords ? gameState().arrayWords->at<PicInfo>(static_cast<size_t>(m_index)) : nullptr;
    if (m_index < 0 || !word) return;
    // With thumbnails off only the loading is skipped; the item is still placed and made
    // clickable, so switching them on later needs just the texture.
    if (m_thumbnailShown) loadThumbnail();
    m_picture->setScale(m_thumbnailScale > 0 ? m_thumbnailScale : getLayoutUnit() * 0.6f);
    m_picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_picture->setPosition(
        Vec2(static_cast<int>(m_frame.size.width * 0.5f), static_cast<int>(m_frame.size.height * 0.5f)));
    m_clickable = true;
}

void UIViewGuankaItem::loadThumbnail() {
    PicInfo* word =
        gameState().arrayWords ? gameState().arrayWords->at<PicInfo>(static_cast<size_t>(m_index)) : nullptr;
    if (m_type != kTypeLevel || m_index < 0 || !word) return;
    m_picture->setTexture(word->thumb);
    // The sprite was made without a picture, so its rectangle is set to the whole texture. If
    // there is no texture, the rectangle is left alone.
    if (Texture2D* texture = m_picture->getTexture())
        m_picture->setTextureRect(
            Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

void UIViewGuankaItem::setThumbnailShown(bool shown) {
    // Thumbnails start as shown, so passing true to a new item loads nothing; updateInfo does the
    // first load.
    if (shown == m_thumbnailShown) return;
    m_thumbnailShown = shown;
    if (shown) {
        loadThumbnail();
        return;
    }
    // The cache keeps its own reference, so the texture outlives the sprite's release here.
    Texture2D* texture = m_picture->getTexture();
    if (!texture) return;
    // The sprite must let go first: while it holds the texture, the cache counts it as used and
    // would not drop it.
    m_picture->setTexture(nullptr);
    TextureCache::getInstance()->removeTextureIfUnused(texture);
}

bool UIViewGuankaItem::isInside(Touch* touch) const {
    // Tested in the item's own coordinates, so the answer holds wherever the page has been
    // scrolled to.
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    return Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(p);
}

bool UIViewGuankaItem::onTouchBegan(Touch* touch) {
    if (!isInside(touch)) return false;
    m_moved = false;
    return true;
}

void UIViewGuankaItem::onTouchMoved(Touch* touch) {
    // Moves outside leave the flag alone; a touch that ends outside is turned down in onTouchEnded
    // by its position.
    if (isInside(touch)) m_moved = true;
}

void UIViewGuankaItem::onTouchEnded(Touch* touch) {
    // The app's one tap rule, as the records' pictures use it: a drag or a touch that stopped the
    // gliding surface is no tap.
    if (!isInside(touch) || !m_clickable || m_moved || !isTap(touch)) return;
    if (m_delegate) m_delegate->viewGuankaItemClick(this, m_index);
}
