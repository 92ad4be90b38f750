#pragma once
// The dimming layer of a modal panel over a screen that is to stand still while the panel shows.
// Its first frames draw the screen and the dimming as usual and keep the result a band of rows a
// frame (Renderer::keepWindowRows; a tenth of the window each, so that no frame pays for the
// whole copy); once the whole window is kept, isKept() is true and the layer draws the kept picture
// back instead, one plain copy for the screen and the dimming together. The panel then reports
// that it covers the window (Node::coversWindow), so the scene no longer draws what lies under it:
// what moves there (a particle effect) stops where the kept rows caught it. Where the back end
// cannot keep the window, the layer only dims, every frame, as a LayerColor.
// As large as the window and at its origin (the kept picture is the whole window).

#include "engine/render/KeptWindow.h"
#include "engine/scene/LayerColor.h"

namespace engine {

class KeptBackdrop : public LayerColor {
public:
    // Frames over which the window is kept.
    static constexpr int kKeepFrames = 10;

    static KeptBackdrop* create(const Color4B& color, float width, float height);

    bool isKept() const { return m_kept.isComplete(); }
    // Draws the screen anew from the next frame on and keeps it again (what lies under changed).
    void forgetKept();

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    KeptBackdrop() = default;

private:
    KeptWindow m_kept;
    bool m_refused = false;  // the back end cannot keep the window: dim only
};

}  // namespace engine
