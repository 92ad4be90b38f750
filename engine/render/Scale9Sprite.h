#pragma once
// A picture cut into nine slices by cap insets: the corners keep their size, the edges stretch along
// one axis and the centre along both, to fill the content size. Anchor point (0.5, 0.5).
// Insets are a rectangle in the picture rectangle's pixels, origin top-left: (left width, top height,
// centre width, centre height). Zero insets cut the picture in thirds.
// A missing picture gives an empty sprite (a log line; it keeps its content size and draws nothing).
// On the offscreen back end a sprite that is only moved (no scale, no turn) and drawn the same way
// twice in a row is composed once into one picture of its size and drawn as one copy after that
// (the same pixels: the slices are written, not blended, into it); a new size, picture, inset or
// fractional place composes it again.

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& filename);  // whole picture, zero insets
    static Scale9Sprite* create(const std::string& filename, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& filename);
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    bool init() override;
    // Content size becomes the rectangle's size.
    bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const { return m_rect.size; }
    void setCapInsets(const Rect& insets) {
        changed();
        m_capInsets = insets;
    }
    const Rect& getCapInsets() const { return m_capInsets; }
    Texture2D* getTexture() const { return m_texture; }
    bool hasTexture() const { return m_texture != nullptr; }
    const Rect& getTextureRect() const { return m_rect; }
    void setBlendFunc(const BlendFunc& blend) {
        if (m_blend != blend) changed();
        m_blend = blend;
    }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

    ~Scale9Sprite() override;

protected:
    Scale9Sprite() = default;
    // The slices' sizes in the picture: left and top caps, centre (the right and bottom caps are
    // the rest).
    void sourceSlices(float& left, float& top, float& centreW, float& centreH) const;
    // The nine slices, mapped to the window by `transform`.
    void drawSlices(Renderer& renderer, const AffineTransform& transform, const Color4B& color,
                    const BlendFunc& blend);
    // What the composed picture was made for.
    struct ComposeKey {
        Renderer* renderer = nullptr;
        Texture2D* texture = nullptr;
        Rect rect, capInsets;
        Size size;
        float fractionX = 0, fractionY = 0;  // of the place in window pixels
        bool operator==(const ComposeKey& o) const;
    };
    // The slices written into a new picture for `key`; false when it cannot be made.
    bool compose(Renderer& renderer, const ComposeKey& key);
    void dropComposed();
    Texture2D* m_composed = nullptr;  // retained
    ComposeKey m_composedKey;
    ComposeKey m_lastKey;  // the previous draw's

    Texture2D* m_texture = nullptr;  // retained
    Rect m_rect;
    Rect m_capInsets;
    BlendFunc m_blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
