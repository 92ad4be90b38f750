/*
 * Manages what a record owns beyond plain fields: strokes built on demand and shared by pointer,
 * and a sprite with a hand-kept reference count.
 */
#include "Classes/model/PicInfo.h"

#include "engine/render/Sprite.h"

using namespace engine;

PicInfo* PicInfo::create() {
    return createAndInit<PicInfo>();
}

const std::shared_ptr<const CharacterStrokes>& PicInfo::getStrokes() {
    if (!m_strokes && strokeBuilder) m_strokes = std::make_shared<const CharacterStrokes>(strokeBuilder());
    return m_strokes;
}

void PicInfo::setStrokes(CharacterStrokes strokes) {
    m_strokes = std::make_shared<const CharacterStrokes>(std::move(strokes));
}

void PicInfo::dropStrokes() {
    if (strokeBuilder) m_strokes.reset();
}

size_t PicInfo::strokeCount() {
    const std::shared_ptr<const CharacterStrokes>& strokes = getStrokes();
    return strokes ? strokes->guides.size() : 0;
}

void PicInfo::setSprite(Sprite* sprite) {
    if (sprite == m_sprite) return;
    // Retaining first matters when the old sprite holds the last reference to the new one, which
    // its release could otherwise destroy.
    if (sprite) sprite->retain();
    if (m_sprite) m_sprite->release();
    m_sprite = sprite;
}

PicInfo::~PicInfo() {
    if (m_sprite) m_sprite->release();
}
