#pragma once
// Finding a picture's runs of opaque and of clear pixels, row by row.

#include <cstdint>

#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

using Span = SdlRenderer::Span;
using RowSpans = SdlRenderer::RowSpans;

// Appends the spans of one row of `width` pixels to `out`; alphaAt(x) is pixel x's opacity.
template <typename AlphaAt>
void addRowSpans(int width, AlphaAt alphaAt, RowSpans& out) {
    if (out.start.empty()) out.start.push_back(0);
    for (int x = 0; x < width;) {
        const int a = alphaAt(x);
        if (a != 0 && a != 255) {
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < width && alphaAt(end) == a) ++end;
        if (end - x >= SdlRenderer::kMinSpan) out.spans.push_back(Span{x, end, a == 255});
        x = end;
    }
    out.start.push_back(uint32_t(out.spans.size()));
}

}  // namespace engine
