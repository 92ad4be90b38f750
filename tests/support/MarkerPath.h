#pragma once
// Traces made from a course character's guide markers, for the trace checker's tests and its
// benchmark: the centres of a stroke's tested markers in the stroke data's units, joined by
// straight runs of points.

#include <functional>
#include <memory>
#include <vector>

#include "Classes/model/PicInfo.h"
#include "engine/base/Types.h"

namespace lianzi::test {

// The centres of stroke `stroke`'s tested markers (types 0 to 2) in data units, for a lesson on a
// window `windowHeight` high. Guide positions are the markers' top-left corners in screen units
// (half data units at 1536 high); a marker is 80 screen units wide, 40 data units. Empty when the
// stroke has no guides.
inline std::vector<engine::Point> markerCentres(PicInfo* word, size_t stroke, float windowHeight) {
    std::vector<engine::Point> centres;
    const std::shared_ptr<const CharacterStrokes> strokes = word ? word->getStrokes() : nullptr;
    if (!strokes || stroke >= strokes->guides.size()) return centres;
    const float toData = 1536.0f / (2 * windowHeight);
    for (const GuidePoint& g : strokes->guides[stroke]) {
        if (g.type > 2) continue;
        centres.emplace_back(g.x * toData + 20, g.y * toData + 20);
    }
    return centres;
}

// `centres` with each gap cut into `partsOf(from, to)` equal parts (at least one).
inline std::vector<engine::Point> joinCentres(
    const std::vector<engine::Point>& centres,
    const std::function<int(engine::Point, engine::Point)>& partsOf) {
    std::vector<engine::Point> path;
    for (const engine::Point& centre : centres) {
        if (!path.empty()) {
            const engine::Point from = path.back();
            const int n = partsOf(from, centre);
            for (int i = 1; i < n; ++i) path.push_back(from + (centre - from) * (float(i) / n));
        }
        path.push_back(centre);
    }
    return path;
}

}  // namespace lianzi::test
