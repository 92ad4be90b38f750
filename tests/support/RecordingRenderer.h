#pragma once
// A renderer that draws nothing and records the coloured triangles it is given (colour layers
// draw through drawTriangles), so tests can see what was drawn, where, in which order, how
// opaque and under which clip rectangles. Textures and pixels are not supported (nullptr).

#include <algorithm>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine::testing {

class RecordingRenderer : public Renderer {
public:
    struct Draw {
        std::vector<V2F_C4B> vertices;
        std::vector<Rect> clips;  // in force when drawn, outermost first
        Color4B color() const { return vertices.empty() ? Color4B() : vertices[0].color; }
        Rect bounds() const;
    };

    explicit RecordingRenderer(Size size = Size(1024, 768)) : m_size(size) {}
    const char* name() const override { return "recording"; }
    Size getOutputSize() const override { return m_size; }
    void beginFrame(const Color4B&) override {
        ++frames;
        draws.clear();
    }
    void endFrame() override {}
    void drawTexture(Texture2D*, const Rect&, const Size&, const AffineTransform&, const Color4B&,
                     const BlendFunc&, bool, bool) override {}
    void drawTriangles(const V2F_C4B* vertices, size_t vertexCount, const uint16_t*, size_t,
                       const BlendFunc&) override {
        draws.push_back(Draw{std::vector<V2F_C4B>(vertices, vertices + vertexCount), clips});
    }
    void pushClip(const Rect& r) override { clips.push_back(r); }
    void popClip() override { clips.pop_back(); }
    void pushTarget(Texture2D*) override {}
    void popTarget() override {}
    void clear(const Color4B&) override {}
    Image* readPixels(const Rect&) override { return nullptr; }
    Texture2D* createTexture(const Image&) override { return nullptr; }
    Texture2D* createRenderTarget(int, int) override { return nullptr; }

    int frames = 0;
    std::vector<Draw> draws;  // of the last frame
    std::vector<Rect> clips;  // in force now

private:
    Size m_size;
};

inline Rect RecordingRenderer::Draw::bounds() const {
    if (vertices.empty()) return Rect();
    float minX = vertices[0].pos.x, maxX = minX, minY = vertices[0].pos.y, maxY = minY;
    for (const auto& v : vertices) {
        minX = std::min(minX, v.pos.x);
        maxX = std::max(maxX, v.pos.x);
        minY = std::min(minY, v.pos.y);
        maxY = std::max(maxY, v.pos.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine::testing
