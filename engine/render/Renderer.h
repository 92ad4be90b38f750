#pragma once
// The one drawing interface. Coordinates are window units, origin bottom-left, y up; back ends flip
// once. Back ends: render/sdl (an SDL2 window, or an offscreen software surface for tests and
// --headless). Drawing goes to the window or to the render target on top of the target stack.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Texture2D;
class Image;

enum class BlendFactor { Zero, One, SrcColor, OneMinusSrcColor, SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha };

struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SrcAlpha, OneMinusSrcAlpha (normal)
    static const BlendFunc ALPHA_PREMULTIPLIED;      // One, OneMinusSrcAlpha
    static const BlendFunc ADDITIVE;                 // SrcAlpha, One
    static const BlendFunc DISABLE;                  // One, Zero: writes the source as is (wipes)
};

// One vertex of custom triangle drawing: position and colour.
struct V2F_C4B {
    Vec2 pos;
    Color4B color;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual const char* name() const = 0;
    virtual Size getOutputSize() const = 0;

    virtual void beginFrame(const Color4B& clearColor) = 0;
    virtual void endFrame() = 0;  // presents the frame (window) or keeps it for readPixels (offscreen)

    // Textured quad: `textureRect` in texture pixels with the origin top-left; the quad (0,0)-(size)
    // in node space is mapped to the window by `transform`. `color` tints and carries opacity.
    virtual void drawTexture(Texture2D* texture, const Rect& textureRect, const Size& size,
                             const AffineTransform& transform, const Color4B& color, const BlendFunc& blend,
                             bool flipX = false, bool flipY = false) = 0;
    // Coloured triangles already in window coordinates (transform applied by the caller).
    virtual void drawTriangles(const V2F_C4B* vertices, size_t vertexCount, const uint16_t* indices,
                               size_t indexCount, const BlendFunc& blend) = 0;

    // Clip to a window-space rectangle (intersected with the current clip).
    virtual void pushClip(const Rect& windowRect) = 0;
    virtual void popClip() = 0;

    // Render targets: draws go into `target` (a texture made with createRenderTarget) until popped.
    virtual void pushTarget(Texture2D* target) = 0;
    virtual void popTarget() = 0;
    virtual void clear(const Color4B& color) = 0;  // clears the current target (or window)

    // Pixels of the current target (or the last frame) as RGBA8888, rows top first. Rect in pixels,
    // origin top-left of the target.
    // The image is autoreleased.
    virtual Image* readPixels(const Rect& rect) = 0;

    // Texture factories used by Texture2D; the returned texture is autoreleased.
    virtual Texture2D* createTexture(const Image& image) = 0;
    virtual Texture2D* createRenderTarget(int width, int height) = 0;
};

}  // namespace engine
