/*
 * Until m_kept is complete, draw() dims and copies rows; afterwards it shows m_kept alone, and
 * forgetKept() starts over, lifting an earlier refusal too.
 */
#include "engine/scene/KeptBackdrop.h"

#include "engine/render/Renderer.h"

namespace engine {

KeptBackdrop* KeptBackdrop::create(const Color4B& color, float width, float height) {
    auto* layer = new KeptBackdrop();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

void KeptBackdrop::forgetKept() {
    m_kept.reset();
    m_refused = false;
}

void KeptBackdrop::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (m_kept.isComplete()) {
        if (renderer.drawKeptWindow(m_kept)) return;
        // The window changed size or back end: keep it anew.
        m_kept.reset();
    }
    LayerColor::draw(renderer, transform, opacity);
    if (m_refused) return;
    // Rounded up so that the last rows are not missed: a height of 768 gives 77 rows, and ten
    // frames cover 770.
    const int rows = (int(renderer.getOutputSize().height) + kKeepFrames - 1) / kKeepFrames;
    if (!renderer.keepWindowRows(m_kept, rows)) {
        m_kept.reset();
        m_refused = true;
    }
}

}  // namespace engine
