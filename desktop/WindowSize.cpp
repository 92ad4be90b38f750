#include "desktop/WindowSize.h"

#include <algorithm>

namespace lianzi::desktop {

namespace {
// Smaller than this the app's pictures no longer fit a row: the fallback is used instead.
constexpr int kSmallestWindowWidth = 320;
}  // namespace

engine::Size defaultWindowSize(int desktopWidth, int desktopHeight) {
    const int k =
        int(std::min(desktopWidth * kDefaultWindowShare / 4, desktopHeight * kDefaultWindowShare / 3));
    if (desktopWidth <= 0 || desktopHeight <= 0 || 4 * k < kSmallestWindowWidth)
        return engine::Size(kFallbackWindowWidth, kFallbackWindowHeight);
    return engine::Size(float(4 * k), float(3 * k));
}

}  // namespace lianzi::desktop
