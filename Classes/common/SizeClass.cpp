/*
 * Derives size classes, layout scales and touch-target sizes from the director's window. Nothing
 * is cached, so a result holds only until the window changes. The size classes compare the longer
 * and shorter sides, so turning the window leaves them unchanged.
 */
#include "Classes/common/SizeClass.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"

using namespace engine;

namespace {
void sides(int& a, int& b) {
    const Size& win = Director::getInstance()->getWinSize();
    a = static_cast<int>(std::max(win.width, win.height));
    b = static_cast<int>(std::min(win.width, win.height));
}
}  // namespace

bool isIpad() {
    int a, b;
    sides(a, b);
    return a >= 1024 && b >= 768;
}

bool isIpadNew() {
    int a, b;
    sides(a, b);
    return a >= 2048 && b >= 1536;
}

bool isIpad1024_768() {
    int a, b;
    sides(a, b);
    return a == 1024 && b == 768;
}

bool isPortrait() {
    const Size& win = Director::getInstance()->getWinSize();
    return win.height > win.width;
}

float getLayoutUnit() {
    const Size& win = Director::getInstance()->getWinSize();
    return (win.height > win.width ? win.height : win.width) / 2048.0f;
}

float getArtworkScale() {
    const Size& win = Director::getInstance()->getWinSize();
    if (win.height <= win.width) return win.height / 1536;
    // The tighter limit wins: 1536 x 2048 gives min(1382.4, 1351.68) / 1200 = 1.1264, set by the
    // height share.
    return std::min(win.width * kPortraitSheetShare, win.height * kPortraitSheetHeightShare) / 1200;
}

float getArtworkHeight() {
    const Size& win = Director::getInstance()->getWinSize();
    return win.height <= win.width ? win.height : 1536 * getArtworkScale();
}

int evenFloor(double x) {
    const int n = static_cast<int>(x);
    return n - n % 2;
}

int getStandardFontSize() {
    // A longer side of 1280 gives 0.625 * 120 = 75, hence 74.
    return evenFloor(getLayoutUnit() * 120.0);
}

float pixelsPerMillimetre(float windowWidth, float windowHeight) {
    const float diagonal = std::hypot(windowWidth, windowHeight);
    const bool phone = std::min(windowWidth, windowHeight) < kPhoneShortSide;
    // 25.4 converts inches to millimetres: 1024 x 768 has diagonal 1280 and counts as a tablet,
    // giving 1280 / 254, about 5.04.
    return diagonal / ((phone ? kPhoneDiagonalInches : kTabletDiagonalInches) * 25.4f);
}

float minimumTargetSize() {
    Director* director = Director::getInstance();
    const CanvasFit fit = director->getCanvasFit();
    const float perMm = pixelsPerMillimetre(fit.window.width, fit.window.height);
    // Window pixels to canvas points.
    const float scale = fit.placed.size.width > 0 ? fit.canvas.width / fit.placed.size.width : 1.0f;
    // With 5.04 pixels per millimetre and scale 1 this is about 45 points.
    return kMinimumTargetMillimetres * perMm * scale;
}
