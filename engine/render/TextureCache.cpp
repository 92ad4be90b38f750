#include "engine/render/TextureCache.h"

#include <malloc.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
TextureCache* s_instance = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!s_instance) {
#ifdef __GLIBC__
        // Pixels are large single blocks. glibc raises its mmap threshold to the size of every
        // mapped block freed, after which pictures come from the heap, where a freed one stays
        // resident until trimmed; a fixed threshold keeps each picture in its own mapping, given
        // back at its free.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
        s_instance = new TextureCache();
    }
    return s_instance;
}

void TextureCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

TextureCache::~TextureCache() {
    removeAllTextures();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        log("TextureCache: cannot load an empty file name");
        return nullptr;
    }
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    const std::string key = full.empty() ? path : full;
    auto it = m_textures.find(key);
    if (it != m_textures.end()) {
        // A texture whose renderer has gone (a new director) is loaded again.
        const bool sizeOnly = !it->second->getHandle();
        if (it->second->isValid() || (sizeOnly && !Director::getInstance()->getRenderer())) return it->second;
        it->second->release();
        m_textures.erase(it);
    }
    if (full.empty()) {
        log("TextureCache: cannot load %s (file not found)", path.c_str());
        return nullptr;
    }
    Image* image = Image::create();
    if (!image->initWithImageFile(full)) {
        log("TextureCache: cannot load %s", path.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) {
        log("TextureCache: cannot load %s (no texture)", path.c_str());
        return nullptr;
    }
    texture->retain();
    m_textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || image->empty()) return nullptr;
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) return nullptr;
    removeTextureForKey(key);
    texture->retain();
    m_textures[key] = texture;
    return texture;
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    if (!texture) return std::string();
    for (const auto& [key, cached] : m_textures)
        if (cached == texture) return key;
    return std::string();
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture) return;
    texture->retain();
    removeTextureForKey(key);
    m_textures[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = m_textures.find(key);
    if (it != m_textures.end()) return it->second;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    it = m_textures.find(full);
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            m_textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = m_textures.find(key);
    if (it == m_textures.end()) it = m_textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (it == m_textures.end()) return;
    it->second->release();
    m_textures.erase(it);
}

size_t TextureCache::removeUnusedTextures() {
    size_t dropped = 0;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_textures.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    // Pictures are large single blocks, but the pixels glibc frees below its mmap threshold and the
    // scene's many small nodes stay in the heap until trimmed; without this the resident size only
    // ever grows from screen to screen.
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return dropped;
}

void TextureCache::removeTextureIfUnused(Texture2D* texture) {
    // Found first, so a texture the cache never held is not touched.
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second != texture) continue;
        if (texture->getReferenceCount() == 1) {
            texture->release();
            m_textures.erase(it);
        }
        return;
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : m_textures) entry.second->release();
    m_textures.clear();
}

}  // namespace engine
