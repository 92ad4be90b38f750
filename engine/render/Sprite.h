#pragma once
// A node that shows a rectangle of a texture. The quad is as large as the rectangle (content size
// follows setTextureRect). Anchor point (0.5, 0.5) by default.
// A picture file that cannot be loaded gives an empty sprite (a log line, no texture, size 0, draws
// nothing), never nullptr: hasTexture() tells the two apart.

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithTexture(Texture2D* texture, const Rect& rect);

    // Keeps the texture rectangle unless the sprite had none; then the whole texture shows.
    virtual void setTexture(Texture2D* texture);
    void setTexture(const std::string& filename);  // a missing file leaves the sprite unchanged
    Texture2D* getTexture() const { return m_texture; }
    bool hasTexture() const { return m_texture != nullptr; }
    // Rectangle in texture pixels, origin top-left; also sets the content size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return m_rect; }

    void setSpriteFrame(SpriteFrame* frame);  // texture and rectangle of the frame
    SpriteFrame* getSpriteFrame() const;      // a new autoreleased frame of what shows now
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped) {
        if (m_flipX != flipped) changed();
        m_flipX = flipped;
    }
    bool isFlippedX() const { return m_flipX; }
    void setFlippedY(bool flipped) {
        if (m_flipY != flipped) changed();
        m_flipY = flipped;
    }
    bool isFlippedY() const { return m_flipY; }

    void setBlendFunc(const BlendFunc& blend) {
        if (m_blend != blend) changed();
        m_blend = blend;
    }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

    ~Sprite() override;

protected:
    Sprite() = default;
    Texture2D* m_texture = nullptr;  // retained
    Rect m_rect;
    bool m_flipX = false;
    bool m_flipY = false;
    BlendFunc m_blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
