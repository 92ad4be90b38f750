#include "Classes/scene/game/DrawLineNode.h"

#include <cmath>

#include "Classes/scene/game/LinePoint.h"

using namespace engine;

namespace {

constexpr int kCapSegments = 32;
// Vertices per draw call stay addressable by 16-bit indices; a bigger batch is drawn in pieces.
constexpr size_t kMaxVerticesPerCall = 65000;

Color4B vertexColor(const Color4F& c, uint8_t opacity) {
    auto channel = [](float v) {
        return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.f), 1.f) * 255));
    };
    const float alpha = c.a * opacity / 255.f;
    return Color4B(channel(c.r), channel(c.g), channel(c.b), channel(alpha));
}

}  // namespace

DrawLineNode* DrawLineNode::create() {
    return createAndInit<DrawLineNode>();
}

bool DrawLineNode::init() {
    m_points = Array::create();
    m_color = Color4F(1, 0, 0, 1);
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    m_connectingLine = false;
    m_finishingLine = false;
    return true;
}

void DrawLineNode::addPoint(const Point& p, float width) {
    m_points->addObject(LinePoint::create(p, width));
    engine::sceneChanged();
}

void DrawLineNode::startNewLineFrom(const Point& p, float width) {
    m_connectingLine = false;
    m_finishingLine = false;
    addPoint(p, width);
}

void DrawLineNode::endLineAt(const Point& p, float width) {
    addPoint(p, width);
    m_finishingLine = true;
}

void DrawLineNode::removePoints() {
    if (m_points->count() > 0) engine::sceneChanged();
    m_points->removeAllObjects();
    m_connectingLine = false;
    m_finishingLine = false;
}

bool DrawLineNode::buildTriangles(Renderer& renderer, Triangles& out, const AffineTransform& transform,
                                  uint8_t opacity) {
    if (m_points->count() <= 2) return false;
    smoothWaitingPoints();
    const Color4B color = vertexColor(m_color, opacity);
    triangulateSmoothed(renderer, out, transform, color);
    addCaps(renderer, out, transform, color);
    return true;
}

void DrawLineNode::addVertex(Triangles& out, const AffineTransform& transform, const Point& p,
                             const Color4B& color) {
    out.vertices.push_back({transform.apply(p), color});
}

void DrawLineNode::smoothWaitingPoints() {
    // A quadratic curve from the middle of each pair to the middle of the next, through the shared
    // point, with the width blended the same way.
    const size_t count = m_points->count();
    m_smoothed.clear();
    for (size_t i = 2; i < count; ++i) {
        const LinePoint* a = m_points->at<LinePoint>(i - 2);
        const LinePoint* b = m_points->at<LinePoint>(i - 1);
        const LinePoint* c = m_points->at<LinePoint>(i);
        const Point mid1 = (a->pos + b->pos) * 0.5f;
        const Point mid2 = (b->pos + c->pos) * 0.5f;
        const float d = std::floor(mid1.distance(mid2) * 0.5f);
        const int segments = d < m_minSegments ? m_minSegments : (d >= 128 ? 128 : static_cast<int>(d));
        const float w1 = (a->width + b->width) * 0.5f, w2 = (b->width + c->width) * 0.5f;
        float t = 0;
        const float step = 1.0f / segments;
        for (int k = 0; k < segments; ++k) {
            const float u = 1 - t;
            const Point pos = mid1 * (u * u) + b->pos * (2 * u * t) + mid2 * (t * t);
            const float width = u * u * w1 + 2 * u * t * b->width + t * t * w2;
            m_smoothed.emplace_back(pos, width);
            t += step;
        }
        m_smoothed.emplace_back(mid2, w2);
    }
    // Keep the last two points so that the next batch continues the curve.
    while (m_points->count() > 2) m_points->removeObjectAtIndex(0);
}

void DrawLineNode::triangulateSmoothed(Renderer& renderer, Triangles& out, const AffineTransform& transform,
                                       const Color4B& color) {
    // One quad per smoothed step, joined to the previous quad.
    bool emitted = false;
    Point prev = m_smoothed[0].first;
    float prevW = m_smoothed[0].second;
    const size_t last = m_smoothed.size() - 1;
    for (size_t i = 1; i <= last; ++i) {
        const Point cur = m_smoothed[i].first;
        const float w = m_smoothed[i].second;
        if (std::fabs(cur.x - prev.x) < 0.0001f && std::fabs(cur.y - prev.y) < 0.0001f) continue;
        const Point perp = Point(-(cur - prev).y, (cur - prev).x).getNormalized();
        Point A = prev + perp * (prevW / 2), B = prev - perp * (prevW / 2);
        const Point C = cur + perp * (w / 2), D = cur - perp * (w / 2);
        const bool joining = m_connectingLine || emitted;
        if (joining) {
            A = m_prevC;
            B = m_prevD;
        } else {
            if (m_startCaps)
                m_capPairs.push_back({m_smoothed[i], m_smoothed[i - 1]});  // a cap at the line's start
        }
        // The quad's corners in turn (A, B, D, C) with indices 0,1,3,1,2,3: the triangles (A, B, C)
        // and (B, D, C).
        if (out.vertices.size() + 12 > kMaxVerticesPerCall) flush(renderer, out);
        const uint16_t base = static_cast<uint16_t>(out.vertices.size());
        addVertex(out, transform, A, color);
        addVertex(out, transform, B, color);
        addVertex(out, transform, D, color);
        addVertex(out, transform, C, color);
        for (uint16_t k : {0, 1, 3, 1, 2, 3}) out.indices.push_back(static_cast<uint16_t>(base + k));
        m_prevC = C;
        m_prevD = D;
        emitted = true;
        if (i == last) m_capPairs.push_back({m_smoothed[i - 1], m_smoothed[i]});  // a cap at the batch's end
        prev = cur;
        prevW = w;
    }
    if (emitted) m_connectingLine = true;
}

void DrawLineNode::addCaps(Renderer& renderer, Triangles& out, const AffineTransform& transform,
                           const Color4B& color) {
    // A half disc of radius width/2 on the far side of each pair's second point.
    for (const auto& pair : m_capPairs) {
        const Point centre = pair.second.first;
        const Point d = (pair.second.first - pair.first.first).getNormalized();
        const float radius = pair.second.second / 2;
        const Point perp(-d.y, d.x);
        if (out.vertices.size() + kCapSegments + 2 > kMaxVerticesPerCall) flush(renderer, out);
        float angle = std::acos(std::fmax(-1.f, std::fmin(1.f, perp.dot(Point(0, 1)))));
        if (perp.dot(Point(1, 0)) < 0) angle = -angle;
        const uint16_t base = static_cast<uint16_t>(out.vertices.size());
        addVertex(out, transform, centre, color);
        addVertex(out, transform, centre, color);  // the first rim point is the centre itself
        for (int k = 0; k < kCapSegments; ++k) {
            const Point dir(std::sin(angle), std::cos(angle));
            addVertex(out, transform, centre + dir * radius, color);
            out.indices.push_back(base);
            out.indices.push_back(static_cast<uint16_t>(base + 1 + k));
            out.indices.push_back(static_cast<uint16_t>(base + 2 + k));
            angle += static_cast<float>(M_PI) / 31;
        }
    }
    m_capPairs.clear();
}

void DrawLineNode::flush(Renderer& renderer, Triangles& triangles) {
    if (!triangles.indices.empty()) {
        // Blending off for (ONE, ZERO): the eraser writes its transparent colour and wipes. Every
        // other pen blends normally: colour by source alpha, alpha as srcA + dstA x (1 - srcA).
        const BlendFunc blend =
            m_blendFunc == BlendFunc::DISABLE ? BlendFunc::DISABLE : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        renderer.drawTriangles(triangles.vertices.data(), triangles.vertices.size(), triangles.indices.data(),
                               triangles.indices.size(), blend);
    }
    m_trianglesDrawn += triangles.indices.size() / 3;
    triangles.vertices.clear();
    triangles.indices.clear();
}

void DrawLineNode::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    Triangles triangles;
    if (buildTriangles(renderer, triangles, transform, opacity)) flush(renderer, triangles);
}
