#pragma once
// The renderer that draws nothing: for runs that only need the app's logic (checking a course's
// strokes, benchmarks of the ink's geometry) and for code that must draw whether or not a real
// renderer exists. It keeps what a caller can observe without pixels: the canvas size, the draw
// calls and triangles it was given, its clip and target stacks. It makes no textures and reads no
// pixels (nullptr), as a renderer that cannot make them.

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(Size size = Size(1024, 768)) : m_size(size) {}

    const char* name() const override { return "null"; }
    Size getOutputSize() const override { return m_size; }

    void beginFrame(const Color4B& clearColor) override;
    void endFrame() override {}
    void drawTexture(Texture2D* texture, const Rect& textureRect, const Size& size,
                     const AffineTransform& transform, const Color4B& color, const BlendFunc& blend,
                     bool flipX = false, bool flipY = false) override;
    void drawTriangles(const V2F_C4B* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, const BlendFunc& blend) override;
    void pushClip(const Rect& /*windowRect*/) override { ++m_clips; }
    void popClip() override;
    void pushTarget(Texture2D* /*target*/) override { ++m_targets; }
    void popTarget() override;
    void clear(const Color4B& /*color*/) override {}
    Image* readPixels(const Rect& /*rect*/) override { return nullptr; }
    Texture2D* createTexture(const Image& /*image*/) override { return nullptr; }
    Texture2D* createRenderTarget(int /*width*/, int /*height*/) override { return nullptr; }
    unsigned getDrawCallCount() const override { return m_drawCalls; }

    // Triangles given since the renderer was made (a draw without indices counts its vertices
    // three by three).
    size_t getTriangleCount() const { return m_triangles; }
    int getClipDepth() const { return m_clips; }
    int getTargetDepth() const { return m_targets; }

private:
    Size m_size;
    unsigned m_drawCalls = 0;
    size_t m_triangles = 0;
    int m_clips = 0;
    int m_targets = 0;
};

}  // namespace engine
