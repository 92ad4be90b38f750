#pragma once
// The one drawing interface. Coordinates are window units, origin bottom-left, y up; back ends flip
// once. Back ends: render/sdl (an SDL2 window, or an offscreen software surface for tests and
// --headless) and render/null (draws nothing), made by RenderBackends. Drawing goes to the window
// or to the render target on top of the target stack.
//
// Colours and texture pixels are straight (not premultiplied) alpha everywhere in the engine. Blend
// functions therefore reduce to four behaviours that every back end gives the same way:
//   (ONE, ZERO)                      writes the source as it is (wipes to a transparent colour);
//   (SRC_ALPHA or ONE, ONE)          additive;
//   (DST_COLOR, ZERO), (ZERO, SRC_COLOR) multiplies;
//   anything else, including the premultiplied pair (ONE, ONE_MINUS_SRC_ALPHA), the normal blend:
//   colour src*srcA + dst*(1-srcA), alpha srcA + dstA*(1-srcA).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace engine {

class Texture2D;
class Image;
struct KeptWindow;
struct ImageData;

enum class BlendFactor {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    DstColor,
    OneMinusDstColor
};

struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SrcAlpha, OneMinusSrcAlpha (normal)
    static const BlendFunc ALPHA_PREMULTIPLIED;      // One, OneMinusSrcAlpha (normal: pixels are straight)
    static const BlendFunc ADDITIVE;                 // SrcAlpha, One
    static const BlendFunc DISABLE;                  // One, Zero: writes the source as is (wipes)
};

// What a blend function does on every back end (see the header comment).
enum class BlendMode { Normal, Replace, Add, Multiply };
BlendMode blendModeOf(const BlendFunc& blend);

// One vertex of custom triangle drawing: position and colour.
struct V2F_C4B {
    Vec2 pos;
    Color4B color;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual const char* name() const = 0;
    // The drawing surface: the canvas the app lays out on, in pixels.
    virtual Size getOutputSize() const = 0;
    // The window the canvas is shown in, in pixels; by default the canvas itself. When the two
    // differ the canvas is scaled to fit and centred (CanvasFit) and the margins get marginColor.
    virtual Size getWindowSize() const { return getOutputSize(); }
    // The host reports the window's new size (a resize, fullscreen); the canvas keeps its size.
    virtual void setWindowSize(const Size& /*pixels*/) {}
    // The whole window as last presented, margins included, RGBA rows top first. Autoreleased;
    // nullptr on failure. Offscreen only: a window's frame is read with its capture instead.
    virtual Image* readWindowPixels() { return readPixels(Rect(Vec2(), getOutputSize())); }
    Color4B marginColor{40, 44, 52, 255};
    virtual bool isOffscreen() const { return false; }
    // Largest texture side the back end accepts (0 = no limit).
    virtual int getMaxTextureSize() const { return 0; }

    virtual void beginFrame(const Color4B& clearColor) = 0;
    virtual void endFrame() = 0;  // presents the frame (window) or keeps it for readPixels (offscreen)

    // Textured quad: `textureRect` in texture pixels with the origin top-left; the quad (0,0)-(size)
    // in node space is mapped to the window by `transform`. `color` tints and carries opacity.
    // Transforms with shear are drawn as the nearest rotation and scale.
    virtual void drawTexture(Texture2D* texture, const Rect& textureRect, const Size& size,
                             const AffineTransform& transform, const Color4B& color, const BlendFunc& blend,
                             bool flipX = false, bool flipY = false) = 0;
    // One textured quad, as drawTexture takes it.
    struct TextureQuad {
        Texture2D* texture = nullptr;
        Rect textureRect;
        Size size;
        AffineTransform transform;
        Color4B color;
        BlendFunc blend;
        bool flipX = false, flipY = false;
    };
    // Draws `quad` as drawTexture does, for a caller that draws `next` straight after it with
    // nothing between: the back end may leave out the pixels that `next` will paint opaque (they
    // come out the same either way). By default everything is drawn.
    virtual void drawTextureUnder(const TextureQuad& quad, const TextureQuad& next);
    // Coloured triangles already in window coordinates (transform applied by the caller). Without
    // indices the vertices are taken three by three. Send quads as 0,1,3,1,2,3.
    virtual void drawTriangles(const V2F_C4B* vertices, size_t vertexCount, const uint16_t* indices,
                               size_t indexCount, const BlendFunc& blend) = 0;
    // A filled rectangle in node space (colour layers); by default two triangles.
    virtual void drawSolidRect(const Rect& rect, const AffineTransform& transform, const Color4B& color,
                               const BlendFunc& blend);

    // Clip to a window-space rectangle (intersected with the current clip). Each render target has
    // its own clip stack; pushTarget starts with no clip.
    virtual void pushClip(const Rect& windowRect) = 0;
    virtual void popClip() = 0;

    // Render targets: draws go into `target` (a texture made with createRenderTarget) until popped.
    // Inside a target, coordinates are the target's pixels, origin bottom-left.
    virtual void pushTarget(Texture2D* target) = 0;
    virtual void popTarget() = 0;
    virtual void clear(const Color4B& color) = 0;  // clears the current target (or window)

    // Pixels of the current target (or the last frame) as RGBA8888, rows top first. Rect in pixels,
    // origin top-left of the target. In a window the frame is readable only before endFrame.
    // The image is autoreleased; nullptr on failure.
    virtual Image* readPixels(const Rect& rect) = 0;

    // The pixels a render target holds now, read back by the caller (RGBA8888, rows top first, the
    // target's whole size): a scaled copy of the target (see prepareScaledCopy) may be made from
    // them instead of reading them back again. Forgotten once anything draws into the target.
    virtual void offerTargetPixels(Texture2D* /*target*/, std::shared_ptr<const ImageData> /*pixels*/) {}
    // Makes, on a worker, the copy that drawTexture of `target` with these arguments (a normal
    // blend, unturned, onto the window) will ask for, from the pixels offered; a later call (a
    // frame on) keeps it once the worker is done. True once it is kept; false while it is on its
    // way, or when no pixels were offered or the back end keeps no such copies. The draw uses the
    // copy once it is there, and draws as it otherwise would until then.
    virtual bool prepareScaledCopy(Texture2D* /*target*/, const Rect& /*textureRect*/, const Size& /*size*/,
                                   const AffineTransform& /*transform*/) {
        return false;
    }

    // Texture factories used by Texture2D; the returned texture is autoreleased, nullptr on failure.
    virtual Texture2D* createTexture(const Image& image) = 0;
    virtual Texture2D* createRenderTarget(int width, int height) = 0;

    // Keeping the window's picture for later frames (a screen that stands still under a panel is
    // then one copy instead of its whole drawing). keepWindowRows copies the next `rows` rows (from
    // the top) of what has been drawn into the window so far this frame into `kept`, which takes
    // the window's size on the first call (and starts again when the window's size changed);
    // drawKeptWindow writes a complete `kept` back over the window as it was, alpha too (inside the
    // clip). Both false where the back end cannot (by default; a window; a render target pushed),
    // drawKeptWindow also when the window's size changed since.
    virtual bool keepWindowRows(KeptWindow& /*kept*/, int /*rows*/) { return false; }
    virtual bool drawKeptWindow(const KeptWindow& /*kept*/) { return false; }

    // Counters for benchmarks and tests: draw calls since beginFrame.
    virtual unsigned getDrawCallCount() const { return 0; }

    // Hands the next frame's pixels, the whole window with its margins, to `done` just before it
    // is presented (a window's frame cannot be read afterwards); the image is autoreleased. False,
    // and `done` is never called, where the back end cannot.
    virtual bool captureNextFrame(std::function<void(Image*)> /*done*/) { return false; }
};

}  // namespace engine
