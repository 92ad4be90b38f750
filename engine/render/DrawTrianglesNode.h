#pragma once
// A node that draws coloured triangles given in its own space, with a blend function: the normal
// blend, or (ONE, ZERO), which writes the colour as it is and so wipes a render texture where the
// colour is transparent. Opacity multiplies the vertices' alpha.

#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawTrianglesNode : public Node {
public:
    static DrawTrianglesNode* create();

    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);
    // Vertices in node space; indices three per triangle (empty: the vertices three by three).
    void setTriangles(std::vector<V2F_C4B> vertices, std::vector<uint16_t> indices = {});
    void clear();
    size_t getTriangleCount() const;

    void setBlendFunc(const BlendFunc& blend) {
        if (m_blend != blend) changed();
        m_blend = blend;
    }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    DrawTrianglesNode() = default;
    std::vector<V2F_C4B> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<V2F_C4B> m_scratch;
    BlendFunc m_blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
