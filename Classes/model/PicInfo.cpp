#include "Classes/model/PicInfo.h"

#include "engine/render/Sprite.h"

using namespace engine;

PicInfo* PicInfo::create() {
    return createAndInit<PicInfo>();
}

void PicInfo::buildStrokes() {
    if (!strokeBuilder) return;
    // Cleared before it runs, so a builder that reads the lists does not run itself again.
    const std::function<void(PicInfo&)> build = std::move(strokeBuilder);
    strokeBuilder = nullptr;
    build(*this);
}

void PicInfo::setSprite(Sprite* sprite) {
    if (sprite == m_sprite) return;
    if (sprite) sprite->retain();
    if (m_sprite) m_sprite->release();
    m_sprite = sprite;
}

PicInfo::~PicInfo() {
    if (m_sprite) m_sprite->release();
}
