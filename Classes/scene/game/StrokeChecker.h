#pragma once
// Decides whether a traced stroke is right, from the guide markers of that stroke: which markers the
// finger has touched and how long the inked path was. Pure logic on screen-unit geometry; it never
// draws and holds no state, so the guide view keeps the marks and asks it for the verdict.

#include <vector>

#include "engine/base/Types.h"

class StrokeChecker {
public:
    // Guide point types as the course data numbers them.
    enum GuideType { kStart = 0, kMiddle = 1, kEnd = 2, kHint = 3 };

    // Tunable of the path-length test: a trace is rejected when its inked path is longer than
    // kPathLengthFactor x (guide path + two marker widths). Bigger = more lenient (wobbly strokes
    // pass), smaller = stricter (scribbles across the character fail). Chosen from the trace-quality
    // benchmark (bench/trace_quality).
    static constexpr float kPathLengthFactor = 2.0f;

    // One start, middle or end marker of the stroke being written, in screen units.
    struct Marker {
        int type = kStart;
        engine::Rect hitRect;
        engine::Point centre;
        float width = 0;
        bool hit = false;
        // When the finger first met the marker, counted in point reports across the attempts that
        // make up the stroke; -1 while not met. Markers met by the same report share the count.
        int hitOrder = -1;
        // The same, for the touch being judged alone (-1 while it has not met the marker).
        int touchHitOrder = -1;
    };

    enum class Verdict { Accepted, MissedMarker, PathTooLong, TooShort, WrongDirection };

    // A later attempt at a stroke counts the marks of the earlier ones only when it begins within
    // this many marker widths of where the last one lifted: a child finishing a stroke puts the
    // finger back where it stopped, not on a neighbouring stroke. Bigger = more lenient.
    static constexpr float kContinueDistanceInMarkerWidths = 2.0f;

    // Start, middle and end markers are tested; animated hints never are.
    static bool isTestedType(int type) { return type == kStart || type == kMiddle || type == kEnd; }

    // The hit rectangle of a marker whose top-left corner is `pos` (picture space, y down, screen
    // units) with on-screen size `markerSize`: the marker's box grown by half the margin
    // trunc(winWidth x 60 / 2048) on every side. `wordOffsetx` is the picture's left edge on screen
    // and `top` the screen y from which pos.y is measured downwards.
    static engine::Rect hitRect(const engine::Point& pos, const engine::Size& markerSize, int wordOffsetx,
                                float top, float winWidth);

    // The centre of the marker with top-left `pos` and size `markerSize`, on screen.
    static engine::Point markerCentre(const engine::Point& pos, const engine::Size& markerSize,
                                      int wordOffsetx, float top);

    // Marks every marker whose hit rectangle contains `p` (edges included); true when any was marked.
    // A marker met for the first time takes `order` as its hitOrder, and as its touchHitOrder
    // when this touch had not met it yet.
    static bool markHits(std::vector<Marker>& markers, const engine::Point& p, int order = 0);

    // True when the stroke's last marker (in data order, which is the stroke's direction) was met
    // before its first: the stroke was written backwards. A touch that met both itself is judged
    // alone (a child who wrote half a stroke backwards and then the whole stroke right wrote it
    // right); otherwise the attempts that make up the stroke are. Markers met together say
    // nothing, so a dot whose markers overlap is never reversed.
    static bool isReversed(const std::vector<Marker>& markers);

    // Length of the polyline through `points`.
    static float pathLength(const std::vector<engine::Point>& points);

    // Length of the guide path: the markers' centres joined in data order.
    static float guidePathLength(const std::vector<Marker>& markers);

    // The longest inked path still accepted for these markers; negative when the group is exempt
    // (fewer than two markers, so no path to compare with).
    static float maxInkLength(const std::vector<Marker>& markers, float factor = kPathLengthFactor);

    // The widest marker of the group (0 for none).
    static float markerWidth(const std::vector<Marker>& markers);

    // True when `inkLength` is a tap (shorter than one marker width) on a stroke that is not itself
    // that short: the touch falls short of the guide path by more than a marker width. So a tap
    // (length 0) can finish only a dot (guide path under one marker width).
    static bool isTooShort(const std::vector<Marker>& markers, float inkLength);

    // The verdict at touch end, in this order: an attempt whose inked path is much longer than the
    // guide path is a scribble (PathTooLong), whatever it hit; a tap on a stroke longer than a
    // marker is TooShort; then every marker must have been hit; and with `strictDirection`, a
    // stroke written backwards is WrongDirection. The caller drops the marks of an attempt judged
    // PathTooLong, TooShort or WrongDirection.
    static Verdict judge(const std::vector<Marker>& markers, float inkLength,
                         float factor = kPathLengthFactor, bool strictDirection = false);
};
