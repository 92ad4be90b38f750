#pragma once
// A picture on the renderer's side. Made by the renderer of the director (createWithImage) or as a
// render target (RenderTexture). Without a renderer (logic-only tests) a texture still knows its
// pixel size but draws nothing. A texture outlives its renderer safely: it then draws nothing.

#include <memory>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;

// The back end's resource behind a texture.
class TextureHandle {
public:
    virtual ~TextureHandle() = default;
    virtual bool isAlive() const = 0;  // false once the renderer that made it is gone
    // Lets go of what the back end keeps besides the picture itself (copies scaled for draws).
    virtual void dropKeptCopies() {}
};

class Texture2D : public Ref {
public:
    // Through the director's renderer; a size-only texture when there is none; nullptr for an empty
    // image or when the renderer refuses it (too large).
    static Texture2D* createWithImage(Image* image);
    // Back ends: wraps their resource. handle may be null (size-only texture).
    static Texture2D* createWithHandle(std::unique_ptr<TextureHandle> handle, int pixelsWide, int pixelsHigh,
                                       bool renderTarget);

    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    Size getContentSize() const { return Size(float(m_pixelsWide), float(m_pixelsHigh)); }
    bool isRenderTarget() const { return m_renderTarget; }
    // True while a live back-end resource stands behind the texture.
    bool isValid() const { return m_handle && m_handle->isAlive(); }
    TextureHandle* getHandle() const { return m_handle.get(); }
    // After an animation that drew the picture at sizes it will not be drawn at again (a card
    // flip): the back end's copies for those sizes go. Ones still needed are made again.
    void dropKeptCopies() {
        if (m_handle) m_handle->dropKeptCopies();
    }

    // Linear filtering when scaled (default) or nearest.
    void setAntiAliasTexParameters() { m_linearFilter = true; }
    void setAliasTexParameters() { m_linearFilter = false; }
    bool isLinearFilter() const { return m_linearFilter; }

    ~Texture2D() override;

private:
    Texture2D() = default;
    std::unique_ptr<TextureHandle> m_handle;
    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    bool m_renderTarget = false;
    bool m_linearFilter = true;
};

}  // namespace engine
