#pragma once
// Screen size classes and the layout unit, from the window size the engine reports. With a the
// larger and b the smaller side (truncated): isIpad a >= 1024 and b >= 768 (picture set "ui/ipad/"
// else "ui/iphone/"), isIpadNew a >= 2048 and b >= 1536, isIpad1024_768 exactly 1024 x 768.

bool isIpad();
bool isIpadNew();
bool isIpad1024_768();

// True when the window is taller than wide: the screens lay themselves out for portrait.
bool isPortrait();
// u, the unit of interface metrics: window width / 2048; in portrait window height / 2048, so a
// picture is as large as on the same window turned on its side.
float getLayoutUnit();
// The scale of artwork and stroke data (the writing sheet, the model character, the markers): window
// height / 1536; in portrait the writing sheet (1200 artwork pixels) as wide as
// kPortraitSheetShare of the window, at most kPortraitSheetHeightShare of its height.
constexpr float kPortraitSheetShare = 0.9f, kPortraitSheetHeightShare = 0.66f;
float getArtworkScale();
// 1536 * getArtworkScale(): the window height in landscape, the height stroke data is laid out in.
float getArtworkHeight();

// int(u * 120) rounded down to an even number: the standard font size.
int getStandardFontSize();
// int(x) rounded down to an even number (x >= 0).
int evenFloor(double x);

// The device a window stands for when sizing touch targets: a 6.1-inch phone when the window's
// shorter side is below kPhoneShortSide points, else a 10-inch tablet, of the window's own shape.
constexpr int kPhoneShortSide = 600;
constexpr float kPhoneDiagonalInches = 6.1f, kTabletDiagonalInches = 10.0f;
// The smallest side of a control a child's finger hits reliably.
constexpr float kMinimumTargetMillimetres = 9.0f;
// Window pixels per millimetre on that device, for a window of width x height.
float pixelsPerMillimetre(float windowWidth, float windowHeight);
// kMinimumTargetMillimetres in the canvas's points on the running window.
float minimumTargetSize();
