#pragma once
// The ink pen: turns the points added since its last draw into a smoothed line of coloured
// triangles (quads along the line, semicircular caps at its ends) and draws them into whatever
// render target is current. It keeps only the last two points of a drawn batch, so a long stroke
// costs no more per frame than a short one; the target keeps the ink that was drawn before.

#include <cstdint>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Types.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

class LinePoint;

class DrawLineNode : public engine::Node {
public:
    static DrawLineNode* create();
    bool init() override;

    void setColor(const engine::Color4F& color) { m_color = color; }
    const engine::Color4F& getLineColor() const { return m_color; }
    void setBlendFunc(const engine::BlendFunc& blend) { m_blendFunc = blend; }
    const engine::BlendFunc& getBlendFunc() const { return m_blendFunc; }

    void addPoint(const engine::Point& p, float width);
    void startNewLineFrom(const engine::Point& p, float width);
    void endLineAt(const engine::Point& p, float width);
    void removePoints();
    void setDrawLineStart() { m_connectingLine = false; }
    // Fewest pieces a smoothed curve between two points is cut into (32 for ink). An eraser that
    // is a little wider than the ink it wipes may use fewer: smaller = cheaper, coarser.
    void setMinSegments(int segments) { m_minSegments = segments < 1 ? 1 : segments; }
    static constexpr int kInkMinSegments = 32;
    // Whether a new line starts with a round cap (the default); without one it starts square,
    // across its first point.
    void setStartCaps(bool on) { m_startCaps = on; }

    size_t getPointCount() const { return m_points->count(); }
    bool isConnectingLine() const { return m_connectingLine; }
    bool isFinishingLine() const { return m_finishingLine; }

    // Triangulates the waiting points into the renderer's current target, in pad coordinates
    // mapped by `transform`. Draws nothing while two points or fewer wait. Logic-only runs draw
    // into the null renderer: the points are consumed all the same.
    void draw(engine::Renderer& renderer, const engine::AffineTransform& transform, uint8_t opacity) override;
    // Triangles drawn since the pen was made (into any renderer).
    size_t getTrianglesDrawn() const { return m_trianglesDrawn; }

protected:
    DrawLineNode() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    struct Triangles {
        std::vector<engine::V2F_C4B> vertices;
        std::vector<uint16_t> indices;
    };
    // Smooths and triangulates the waiting points into `out`; returns false when nothing is drawn.
    bool buildTriangles(engine::Renderer& renderer, Triangles& out, const engine::AffineTransform& transform,
                        uint8_t opacity);
    // Its steps. The waiting points as a smoothed curve (m_smoothed); the last two stay waiting.
    void smoothWaitingPoints();
    // The curve as joined quads into `out`; remembers where caps go (m_capPairs).
    void triangulateSmoothed(engine::Renderer& renderer, Triangles& out,
                             const engine::AffineTransform& transform, const engine::Color4B& color);
    // The remembered caps as half discs into `out`.
    void addCaps(engine::Renderer& renderer, Triangles& out, const engine::AffineTransform& transform,
                 const engine::Color4B& color);
    static void addVertex(Triangles& out, const engine::AffineTransform& transform, const engine::Point& p,
                          const engine::Color4B& color);
    void flush(engine::Renderer& renderer, Triangles& triangles);

    engine::RefPtr<engine::Array> m_points;
    std::vector<std::pair<engine::Point, float>> m_smoothed;  // reused between draws
    std::vector<std::pair<std::pair<engine::Point, float>, std::pair<engine::Point, float>>> m_capPairs;
    engine::Color4F m_color{1, 0, 0, 1};
    engine::BlendFunc m_blendFunc = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_connectingLine = false;
    bool m_finishingLine = false;
    int m_minSegments = kInkMinSegments;
    bool m_startCaps = true;
    engine::Point m_prevC, m_prevD;
    size_t m_trianglesDrawn = 0;
};
