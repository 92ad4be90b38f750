#pragma once
// The size the desktop window opens at when none is asked for.

#include "engine/base/Types.h"

namespace lianzi::desktop {

// Share of the desktop the default window may take.
constexpr float kDefaultWindowShare = 0.9f;
// Used when the desktop's size is not known (no display, headless).
constexpr int kFallbackWindowWidth = 1024, kFallbackWindowHeight = 768;

// The largest 4:3 window (whole multiples of 4 x 3) inside kDefaultWindowShare of a desktop of
// desktopWidth x desktopHeight; the fallback size when the desktop is unknown or tiny.
engine::Size defaultWindowSize(int desktopWidth, int desktopHeight);

}  // namespace lianzi::desktop
