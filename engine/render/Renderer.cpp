/*
 * Defines the preset blend functions, reduces a source and destination factor pair to one of four
 * blend modes, and supplies default drawing calls built on the renderer's other ones. A solid
 * rectangle becomes two triangles, and drawTextureUnder draws its first quad and ignores the
 * second.
 */
#include "engine/render/Renderer.h"

namespace engine {

const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::ADDITIVE{BlendFactor::SrcAlpha, BlendFactor::One};
const BlendFunc BlendFunc::DISABLE{BlendFactor::One, BlendFactor::Zero};

// Pairs that match no test end as Normal, including both alpha presets, so the mode alone does not
// tell premultiplied colours from plain ones.
BlendMode blendModeOf(const BlendFunc& blend) {
    if (blend.src == BlendFactor::One && blend.dst == BlendFactor::Zero) return BlendMode::Replace;
    if ((blend.src == BlendFactor::SrcAlpha || blend.src == BlendFactor::One) &&
        blend.dst == BlendFactor::One)
        return BlendMode::Add;
    // Both pairs give source times destination: 0.5 over 0.4 yields 0.2 either way.
    if ((blend.src == BlendFactor::DstColor && blend.dst == BlendFactor::Zero) ||
        (blend.src == BlendFactor::Zero && blend.dst == BlendFactor::SrcColor))
        return BlendMode::Multiply;
    return BlendMode::Normal;
}

void Renderer::drawTextureUnder(const TextureQuad& quad, const TextureQuad&) {
    drawTexture(quad.texture, quad.textureRect, quad.size, quad.transform, quad.color, quad.blend, quad.flipX,
                quad.flipY);
}

void Renderer::drawSolidRect(const Rect& rect, const AffineTransform& transform, const Color4B& color,
                             const BlendFunc& blend) {
    const V2F_C4B v[4] = {
        {transform.apply(Vec2(rect.getMinX(), rect.getMinY())), color},
        {transform.apply(Vec2(rect.getMaxX(), rect.getMinY())), color},
        {transform.apply(Vec2(rect.getMaxX(), rect.getMaxY())), color},
        {transform.apply(Vec2(rect.getMinX(), rect.getMaxY())), color},
    };
    // The triangles 0-1-3 and 1-2-3 share the diagonal from corner 1 to corner 3 and together
    // cover the rectangle once.
    static const uint16_t kQuad[6] = {0, 1, 3, 1, 2, 3};
    drawTriangles(v, 4, kQuad, 6, blend);
}

}  // namespace engine
