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

float getLayoutUnit() {
    return Director::getInstance()->getWinSize().width / 2048.0f;
}

int evenFloor(double x) {
    const int n = static_cast<int>(x);
    return n - n % 2;
}

int getStandardFontSize() {
    return evenFloor(getLayoutUnit() * 120.0);
}

float pixelsPerMillimetre(float windowWidth, float windowHeight) {
    const float diagonal = std::hypot(windowWidth, windowHeight);
    const bool phone = std::min(windowWidth, windowHeight) < kPhoneShortSide;
    return diagonal / ((phone ? kPhoneDiagonalInches : kTabletDiagonalInches) * 25.4f);
}

float minimumTargetSize() {
    Director* director = Director::getInstance();
    const CanvasFit fit = director->getCanvasFit();
    const float perMm = pixelsPerMillimetre(fit.window.width, fit.window.height);
    // Window pixels to canvas points.
    const float scale = fit.placed.size.width > 0 ? fit.canvas.width / fit.placed.size.width : 1.0f;
    return kMinimumTargetMillimetres * perMm * scale;
}
