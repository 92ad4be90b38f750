#include "Classes/scene/game/StrokeChecker.h"

#include <algorithm>

using namespace engine;

Rect StrokeChecker::hitRect(const Point& pos, const Size& markerSize, int wordOffsetx, float top,
                            float winWidth) {
    const int margin = static_cast<int>(winWidth * 60 / 2048);
    const int half = margin / 2;
    const float x = static_cast<int>(wordOffsetx + pos.x - half);
    const float y = static_cast<int>(top - pos.y - markerSize.height - half);
    const float w = static_cast<int>(margin + markerSize.width);
    const float h = static_cast<int>(margin + markerSize.height);
    return Rect(x, y, w, h);
}

Point StrokeChecker::markerCentre(const Point& pos, const Size& markerSize, int wordOffsetx, float top) {
    return Point(static_cast<int>(wordOffsetx + pos.x + markerSize.width * 0.5f),
                 static_cast<int>(top - pos.y - markerSize.height * 0.5f));
}

bool StrokeChecker::markHits(std::vector<Marker>& markers, const Point& p, int order) {
    bool any = false;
    for (Marker& marker : markers) {
        if (marker.hitRect.containsPoint(p)) {
            if (!marker.hit) marker.hitOrder = order;
            if (marker.touchHitOrder < 0) marker.touchHitOrder = order;
            marker.hit = true;
            any = true;
        }
    }
    return any;
}

bool StrokeChecker::isReversed(const std::vector<Marker>& markers) {
    if (markers.size() < 2) return false;
    const Marker& first = markers.front();
    const Marker& last = markers.back();
    if (first.touchHitOrder >= 0 && last.touchHitOrder >= 0) return last.touchHitOrder < first.touchHitOrder;
    if (first.hitOrder < 0 || last.hitOrder < 0) return false;
    return last.hitOrder < first.hitOrder;
}

float StrokeChecker::pathLength(const std::vector<Point>& points) {
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i) length += points[i].distance(points[i - 1]);
    return length;
}

float StrokeChecker::guidePathLength(const std::vector<Marker>& markers) {
    float length = 0;
    for (size_t i = 1; i < markers.size(); ++i) length += markers[i].centre.distance(markers[i - 1].centre);
    return length;
}

float StrokeChecker::markerWidth(const std::vector<Marker>& markers) {
    float width = 0;
    for (const Marker& marker : markers) width = std::max(width, marker.width);
    return width;
}

float StrokeChecker::maxInkLength(const std::vector<Marker>& markers, float factor) {
    if (markers.size() < 2) return -1;
    // The two marker widths allow for a finger that starts and ends anywhere on the end markers.
    return factor * (guidePathLength(markers) + 2 * markerWidth(markers));
}

bool StrokeChecker::isTooShort(const std::vector<Marker>& markers, float inkLength) {
    // A short stroke's markers may stand a little further apart than the stroke is long; a touch
    // within one marker width of the guide path is an attempt at it, not a tap.
    const float width = markerWidth(markers);
    return inkLength < width && inkLength < guidePathLength(markers) - width;
}

StrokeChecker::Verdict StrokeChecker::judge(const std::vector<Marker>& markers, float inkLength, float factor,
                                            bool strictDirection) {
    // Passing over every marker is not enough: a scribble across the whole character does that for
    // every stroke. Such a trace is much longer than the stroke it claims to be, and it is no
    // attempt at the stroke even where it missed a marker.
    const float limit = maxInkLength(markers, factor);
    if (limit >= 0 && inkLength > limit) return Verdict::PathTooLong;
    // A tap lands on one spot; marks kept from an earlier attempt must not let it finish a stroke
    // that was never inked.
    if (isTooShort(markers, inkLength)) return Verdict::TooShort;
    for (const Marker& marker : markers) {
        if (!marker.hit) return Verdict::MissedMarker;
    }
    // Judged only on a complete stroke: a half written the right way may still be finished.
    if (strictDirection && isReversed(markers)) return Verdict::WrongDirection;
    return Verdict::Accepted;
}
