#pragma once
// When a touch is a tap: its finger never went farther than kTapSlop from where it began (12 units
// on a window 2048 wide, in proportion on others). Anything more is a drag, wherever its moves
// landed, and a drag opens, selects and launches nothing. A touch that stops a gliding list or
// surface (ScrollView) is no tap either, however still the finger stays. Table rows and the app's tappable
// pictures, bubbles and items ask this one rule; push buttons keep touch-up-inside.

namespace engine {

class Touch;

// Window units on a 2048-wide window; bigger = a shakier finger still taps.
constexpr float kTapSlop = 12.0f;

// kTapSlop scaled to the running window's width.
float tapSlop();
// True while the touch has stayed within tapSlop() of where it began and stopped no glide.
bool isTap(const Touch* touch);

}  // namespace engine
