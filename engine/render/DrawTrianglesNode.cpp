/*
 * Keeps a set of triangles in node space, either as plain vertices three by three or as vertices
 * with an index list, and gives them to the renderer in one call. An empty m_indices is what marks
 * the plain form, and the counting, adding and drawing code tests it. Drawing works on a copy in
 * m_scratch, so the stored vertices can be drawn again under another transform or opacity.
 */
#include "engine/render/DrawTrianglesNode.h"

namespace engine {

DrawTrianglesNode* DrawTrianglesNode::create() {
    auto* node = new DrawTrianglesNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

void DrawTrianglesNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    if (!m_indices.empty()) {
        // Keep one form: turn the indexed list into plain triangles first.
        std::vector<V2F_C4B> flat;
        // A quad of 4 vertices and 6 indices becomes 6 plain vertices, and the new triangle then
        // makes 9.
        for (uint16_t i : m_indices) flat.push_back(m_vertices[i]);
        m_vertices.swap(flat);
        m_indices.clear();
    }
    m_vertices.push_back({a, color});
    m_vertices.push_back({b, color});
    m_vertices.push_back({c, color});
    changed();
}

void DrawTrianglesNode::setTriangles(std::vector<V2F_C4B> vertices, std::vector<uint16_t> indices) {
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    changed();
}

void DrawTrianglesNode::clear() {
    if (!m_vertices.empty()) changed();
    m_vertices.clear();
    m_indices.clear();
}

size_t DrawTrianglesNode::getTriangleCount() const {
    return (m_indices.empty() ? m_vertices.size() : m_indices.size()) / 3;
}

void DrawTrianglesNode::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (m_vertices.size() < 3) return;
    m_scratch.resize(m_vertices.size());
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        m_scratch[i].pos = transform.apply(m_vertices[i].pos);
        m_scratch[i].color = m_vertices[i].color;
        // The product is computed as int, so it can't wrap: alpha 128 at opacity 128 gives 16384 /
        // 255 = 64.
        m_scratch[i].color.a = uint8_t(m_vertices[i].color.a * opacity / 255);
    }
    renderer.drawTriangles(m_scratch.data(), m_scratch.size(), m_indices.empty() ? nullptr : m_indices.data(),
                           m_indices.size(), m_blend);
}

}  // namespace engine
