#pragma once
// The SDL2 back end of Renderer: a window with SDL's default renderer (software as a fallback), or
// an offscreen software surface that needs no display (tests, --headless; same pixels every run).
// The canvas is drawn straight into the window while the two have the same size; otherwise into a
// canvas-sized target that is scaled into the window at the end of the frame. An offscreen surface
// always has the canvas's size; its window is only composed when read (readWindowPixels).
// It cannot: blend premultiplied colours (the engine's pixels are straight alpha), shear a textured
// quad (drawn as the nearest rotation and scale), or read back a window frame after endFrame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Vertex;

namespace engine {

class TextureHandle;

class SdlRenderer : public Renderer {
public:
    // A software renderer drawing into an ARGB8888 surface of width x height. nullptr on failure.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    // A resizable window of width x height (initialises SDL video if needed); the canvas is the
    // largest allowed shape inside it (CanvasFit::canvasFor) and keeps its size when the window
    // changes. nullptr, with a log line, when no window or renderer can be made.
    static std::unique_ptr<SdlRenderer> createWindowed(const std::string& title, int width, int height);
    ~SdlRenderer() override;

    SDL_Window* getWindow() const { return m_window; }
    SDL_Renderer* getSdlRenderer() const { return m_renderer; }

    const char* name() const override { return m_name.c_str(); }
    Size getOutputSize() const override { return Size(float(m_width), float(m_height)); }
    Size getWindowSize() const override { return Size(float(m_windowWidth), float(m_windowHeight)); }
    void setWindowSize(const Size& pixels) override;
    Image* readWindowPixels() override;
    bool isOffscreen() const override { return m_surface != nullptr; }
    int getMaxTextureSize() const override { return m_maxTextureSize; }

    void beginFrame(const Color4B& clearColor) override;
    void endFrame() override;
    void drawTexture(Texture2D* texture, const Rect& textureRect, const Size& size,
                     const AffineTransform& transform, const Color4B& color, const BlendFunc& blend,
                     bool flipX = false, bool flipY = false) override;
    // Onto the offscreen surface, the pixels that `next`'s untinted copy will write opaque (its
    // opaque spans) are left out of `quad`'s blend.
    void drawTextureUnder(const TextureQuad& quad, const TextureQuad& next) override;
    void drawTriangles(const V2F_C4B* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, const BlendFunc& blend) override;
    void drawSolidRect(const Rect& rect, const AffineTransform& transform, const Color4B& color,
                       const BlendFunc& blend) override;
    void pushClip(const Rect& windowRect) override;
    void popClip() override;
    void pushTarget(Texture2D* target) override;
    void popTarget() override;
    void clear(const Color4B& color) override;
    Image* readPixels(const Rect& rect) override;
    Texture2D* createTexture(const Image& image) override;
    Texture2D* createRenderTarget(int width, int height) override;
    void offerTargetPixels(Texture2D* target, std::shared_ptr<const ImageData> pixels) override;
    bool prepareScaledCopy(Texture2D* target, const Rect& textureRect, const Size& size,
                           const AffineTransform& transform) override;
    // The offscreen surface only.
    bool keepWindowRows(KeptWindow& kept, int rows) override;
    bool drawKeptWindow(const KeptWindow& kept) override;
    unsigned getDrawCallCount() const override { return m_drawCalls; }

    bool captureNextFrame(std::function<void(Image*)> done) override {
        m_capture = std::move(done);
        return true;
    }

    // The SDL texture behind a texture made by this renderer; nullptr for any other texture.
    SDL_Texture* sdlTextureOf(Texture2D* texture) const;

    // Software renderer: pre-scaled, pre-tinted copies of a picture are kept up to this many pixels
    // per picture (bigger = fewer rebuilds while fading, more memory).
    static constexpr size_t kMaxDerivedPixels = 4u << 20;

    // Per row of a picture, its runs of at least kMinSpan pixels that are all opaque or all clear,
    // left to right (a blend copies the first and skips the second).
    struct Span {
        int x0, x1;
        bool opaque;
    };
    struct RowSpans {
        std::vector<uint32_t> start;  // row y's spans are spans[start[y]] .. spans[start[y + 1]]
        std::vector<Span> spans;
    };
    static constexpr int kMinSpan = 16;

private:
    struct Clip {
        int x0, y0, x1, y1;  // SDL pixels, y down, half-open
    };
    struct Level {
        Texture2D* texture = nullptr;  // retained; nullptr for the window
        SDL_Texture* sdlTexture = nullptr;
        int width = 0, height = 0;
        std::vector<Clip> clips;
    };

    SdlRenderer() = default;
    bool setUp(SDL_Renderer* renderer, const char* kind);
    // Window back end: the target the canvas is drawn into this frame (nullptr: the window itself).
    SDL_Texture* canvasTargetForFrame();
    // Window back end: the canvas target scaled into the window, margins filled.
    void presentCanvas();
    Level& level() { return m_levels.back(); }
    void applyClip();
    bool clippedAway() const;
    // Render targets remember the area drawn since their last transparent clear.
    void markUsed(const AffineTransform& transform, const Size& size);
    void markUsed(float minX, float minY, float maxX, float maxY);
    void drawCopy(Texture2D* texture, SDL_Texture* tex, const Rect& src, const Size& size,
                  const AffineTransform& transform, bool flipX, bool flipY, const Color4B& color,
                  int sdlBlendMode, bool derivable);
    // The normal blend of an unscaled, unflipped copy tinted by `mod` straight onto the offscreen
    // surface (SDL's blended copy is about three times slower). False when it does not apply (a
    // window, a render target pushed, a texture whose pixels cannot be read): the caller then asks
    // SDL. `spans`: the picture's row spans, when known (an untinted blend copies the opaque ones
    // and skips the clear ones). With `buffer` (ARGB8888 rows `bufferPitch` bytes apart) the pixels come from
    // there, not from the texture.
    bool blendOntoSurface(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, const Color4B& mod,
                          const RowSpans* spans = nullptr, const uint32_t* buffer = nullptr,
                          int bufferPitch = 0);
    // A render target blended onto the offscreen surface from its copy in memory, read back where
    // it was drawn since; false when it cannot be read (the caller draws it with SDL).
    bool blendTargetOntoSurface(TextureHandle& handle, SDL_Texture* texture, const SDL_Rect& src,
                                const SDL_Rect& dst, const Color4B& mod);
    // A turned picture onto the offscreen surface from a kept turned copy; false when it is not
    // kept (yet) and the caller draws it itself.
    bool drawTurnedCopy(TextureHandle& handle, SDL_Texture* texture, const SDL_Rect& src,
                        const SDL_FRect& dst, float turn, int flip, const Color4B& color);

    // While drawTextureUnder draws its quad: where the next draw writes opaque pixels, as that
    // draw's own spans (row row0 + k of `spans` is window row dstY + k, span x from x0 at dstX).
    struct Cover {
        const RowSpans* spans = nullptr;
        int row0 = 0, x0 = 0;
        int dstX = 0, dstY = 0, dstW = 0, dstH = 0;  // SDL pixels, y down
    };
    Cover m_cover;
    // drawTexture only finds where the draw would write opaque pixels (into m_cover), drawing
    // nothing: set by drawTextureUnder for its next quad.
    bool m_findingCover = false;

    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::shared_ptr<int> m_alive;  // textures hold a weak reference to know the renderer still exists
    std::string m_name;
    int m_width = 0, m_height = 0;              // the canvas
    int m_windowWidth = 0, m_windowHeight = 0;  // the window, in pixels
    SDL_Texture* m_canvasTarget = nullptr;      // a window's canvas while the two sizes differ
    int m_maxTextureSize = 0;
    std::vector<Level> m_levels;
    unsigned m_drawCalls = 0;
    unsigned long m_frame = 0;
    std::function<void(Image*)> m_capture;
    bool m_software = false;
    std::vector<SDL_Vertex> m_vertexScratch;  // drawTriangles' vertices, reused
    std::vector<int> m_indexScratch;
};

}  // namespace engine
