#pragma once
// Screen size classes and the layout unit, from the window size the engine reports. With a the
// larger and b the smaller side (truncated): isIpad a >= 1024 and b >= 768 (picture set "ui/ipad/"
// else "ui/iphone/"), isIpadNew a >= 2048 and b >= 1536, isIpad1024_768 exactly 1024 x 768.

bool isIpad();
bool isIpadNew();
bool isIpad1024_768();

// u = window width / 2048, the unit of interface metrics.
float getLayoutUnit();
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
