/*
 * Counts draw work instead of doing it. The draw-call count restarts with each beginFrame, while
 * triangles and the clip and target depths carry over from frame to frame.
 */
#include "engine/render/null/NullRenderer.h"

#include "engine/base/Log.h"

namespace engine {

void NullRenderer::beginFrame(const Color4B& /*clearColor*/) {
    m_drawCalls = 0;
}

void NullRenderer::drawTexture(Texture2D* texture, const Rect& /*textureRect*/, const Size& /*size*/,
                               const AffineTransform& /*transform*/, const Color4B& /*color*/,
                               const BlendFunc& /*blend*/, bool /*flipX*/, bool /*flipY*/) {
    if (texture) ++m_drawCalls;
}

void NullRenderer::drawTriangles(const V2F_C4B* vertices, size_t vertexCount, const uint16_t* indices,
                                 size_t indexCount, const BlendFunc& /*blend*/) {
    if (!vertices || vertexCount < 3) return;
    // Indices decide when given: 4 vertices with 6 indices count as two triangles, without indices
    // as one.
    const size_t triangles = indices && indexCount > 0 ? indexCount / 3 : vertexCount / 3;
    if (triangles == 0) return;
    ++m_drawCalls;
    m_triangles += triangles;
}

void NullRenderer::popClip() {
    // An unmatched pop is logged and ignored, so the depth cannot go below zero.
    if (m_clips == 0) {
        log("NullRenderer: popClip without pushClip");
        return;
    }
    --m_clips;
}

void NullRenderer::popTarget() {
    if (m_targets == 0) {
        log("NullRenderer: popTarget without pushTarget");
        return;
    }
    --m_targets;
}

}  // namespace engine
