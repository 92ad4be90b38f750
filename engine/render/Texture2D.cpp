/*
 * Makes textures through the director's renderer, whose result is passed on even when null, or as
 * a bare pixel size when there is no renderer.
 */
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

Texture2D* Texture2D::createWithImage(Image* image) {
    if (!image || image->empty()) return nullptr;
    if (Renderer* renderer = Director::getInstance()->getRenderer()) return renderer->createTexture(*image);
    // The null handle marks the texture as size-only; TextureCache::addImage reuses such an entry
    // only while there is still no renderer.
    return createWithHandle(nullptr, image->getWidth(), image->getHeight(), false);
}

Texture2D* Texture2D::createWithHandle(std::unique_ptr<TextureHandle> handle, int pixelsWide, int pixelsHigh,
                                       bool renderTarget) {
    auto* texture = new Texture2D();
    texture->m_handle = std::move(handle);
    texture->m_pixelsWide = pixelsWide;
    texture->m_pixelsHigh = pixelsHigh;
    texture->m_renderTarget = renderTarget;
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() = default;

}  // namespace engine
