#pragma once
// Textures by file name, loaded once. Main thread only; worker threads decode with Image::decode and
// hand the picture over with addImage(image, key) on the main thread.

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // The cached texture of the picture file (relative names on the search path), or nullptr and the
    // log line "TextureCache: cannot load <path>" when it is missing or not a picture.
    Texture2D* addImage(const std::string& path);
    // Caches a texture made from image under key (replacing an older one).
    Texture2D* addImage(Image* image, const std::string& key);
    // Caches `texture` itself under key (replacing an older one); one texture may stand under
    // several keys.
    void addTexture(Texture2D* texture, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key a texture is cached under (a picture's path), or "" for a texture not in the cache.
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops every texture that only the cache still holds (no sprite, frame or particle system uses
    // it) and hands the freed heap back to the system. The director calls it when a scene has been
    // replaced, so a screen's pictures do not outlive the screen; the number of textures dropped.
    size_t removeUnusedTextures();
    // Drops this one texture when only the cache still holds it (a texture the cache does not hold
    // is left alone); no heap trim.
    void removeTextureIfUnused(Texture2D* texture);
    size_t size() const { return m_textures.size(); }

    ~TextureCache();

private:
    TextureCache() = default;
    std::unordered_map<std::string, Texture2D*> m_textures;  // retained
};

}  // namespace engine
