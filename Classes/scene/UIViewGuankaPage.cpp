/*
 * Lays out one page of the character grid and keeps its thumbnails loaded only near the window.
 * The static helpers choose a path picture and station file from the window's current size and
 * derive one scale for both. initWithFrame applies them once, so a page keeps its scaled points
 * and pad size even if the window changes later. updateItemGuanka then needs the item count and
 * page index set; the count starts at 0, which gives no items. From onEnter on, each frame checks
 * the page's distance, and item taps go through the page to its delegate.
 */
#include "Classes/scene/UIViewGuankaPage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "Classes/GameState.h"
#include "Classes/common/JsonReader.h"
#include "Classes/common/ObjPoint.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/WholeFrame.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

// Coordinates far outside any window are cut to this: they stay off screen without overflowing.
constexpr double kMaxCoordinate = 1000000;

// NaN is caught first, because converting it to int is undefined. A value of 5000000000 becomes
// 1000000.
int clampedCoordinate(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::fmax(-kMaxCoordinate, std::fmin(kMaxCoordinate, v)));
}

// A station coordinate: a string holding a decimal integer (read as atoi does, its leading digits);
// a plain number is taken too; anything else counts as 0.
int coordinateOf(const JsonValue& value) {
    // "12abc" gives 12 and "abc" gives 0. A number too long for 64 bits stops at the type's limit
    // and is then cut by the clamp.
    if (value.isString())
        return clampedCoordinate(static_cast<double>(std::strtoll(value.asString().c_str(), nullptr, 10)));
    if (value.isNumeric()) return clampedCoordinate(value.asDouble());
    return 0;
}

}  // namespace

namespace {
// The test is strict: a window exactly 768 high takes the small picture. stationFile repeats the
// same test, and the two must agree.
std::string landscapePicture() {
    return Director::getInstance()->getWinSize().height > 768 ? "ui/ipad/GK_line.png"
                                                              : "ui/iphone/GK_line.png";
}
// A picture that cannot be made counts as 0 x 0, which fitScale answers with 1.
Size pictureSize(const std::string& file) {
    Sprite* picture = Sprite::create(file);
    return picture ? picture->getContentSize() : Size();
}
// The smaller ratio wins, so the whole picture fits. A 2000 x 1500 picture in a 1000 x 600 window
// with no top bar gets min(0.5, 0.4) = 0.4.
float fitScale(const Size& picture) {
    const Size win = Director::getInstance()->getWinSize();
    const float height = win.height - UIViewGuankaPage::topBarShare();
    if (picture.width <= 0 || picture.height <= 0 || win.width <= 0 || height <= 0) return 1.0f;
    return std::min(win.width / picture.width, height / picture.height);
}
}  // namespace

int UIViewGuankaPage::topBarShare() {
    // A bar height of 100 keeps 130 free in portrait.
    return isPortrait() ? static_cast<int>(gameState().navibar_height * 1.3) : 0;
}

UIViewGuankaPage::Shape UIViewGuankaPage::pageShape() {
    if (isPortrait()) return Shape::Portrait;
    // A window so low that the usual page's pads would be too small for a finger (a phone on its
    // side) takes the wide page of three rows.
    const std::string usual = landscapePicture();
    // Worked out here rather than by pictureUnit(), which asks pathPicture() and so pageShape()
    // again, without end.
    const float unit = usual.find("/iphone/") != std::string::npos ? 0.5f : 1.0f;
    // A large picture at scale 0.25 has pads of 168 * 0.25 = 42; if the minimum target were 44,
    // the wide page would be taken.
    if (kStationPadDiameter * unit * fitScale(pictureSize(usual)) < minimumTargetSize()) return Shape::Wide;
    return Shape::Landscape;
}

std::string UIViewGuankaPage::pathPicture() {
    switch (pageShape()) {
        case Shape::Portrait:
            return "ui/ipad/GK_line_portrait.png";
        case Shape::Wide:
            return "ui/ipad/GK_line_wide.png";
        default:
            return landscapePicture();
    }
}

// Station coordinates are measured on the path picture, so each shape here must pair with the
// picture pathPicture() gives for it.
std::string UIViewGuankaPage::stationFile() {
    switch (pageShape()) {
        case Shape::Portrait:
            return "ui/ipad/line_point_portrait.json";
        case Shape::Wide:
            return "ui/ipad/line_point_wide.json";
        default:
            return Director::getInstance()->getWinSize().height > 768 ? "ui/ipad/line_point.json"
                                                                      : "ui/iphone/line_point.json";
    }
}

float UIViewGuankaPage::pictureUnit() {
    return pathPicture().find("/iphone/") != std::string::npos ? 0.5f : 1.0f;
}

float UIViewGuankaPage::pageScale() {
    return fitScale(pictureSize(pathPicture()));
}

Size UIViewGuankaPage::pageSize() {
    const Size picture = pictureSize(pathPicture());
    const float k = pageScale();
    // Fractions are dropped: 2000 x 1500 at scale 0.4 gives 800 x 600.
    return Size(static_cast<int>(picture.width * k), static_cast<int>(picture.height * k));
}

Array* UIViewGuankaPage::readStations(const std::string& file) {
    Array* points = Array::create();
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    const std::string text = path.empty() ? std::string() : FileUtils::getInstance()->getStringFromFile(path);
    JsonValue root;
    // A file that is not found leaves the text empty, so missing, empty and malformed files all
    // end here with an empty list.
    if (text.empty() || !readJson(text, root)) {
        log("guanka: cannot read the station file %s", file.c_str());
        return points;
    }
    if (!root.isObject() || !root["points"].isArray()) {
        log("guanka: the station file %s has no \"points\" list", file.c_str());
        return points;
    }
    for (const JsonValue& station : root["points"]) {
        // A skipped entry leaves no hole: the stations after it move up one place and take earlier
        // levels.
        if (!station.isObject()) continue;
        points->addObject(
            ObjPoint::createWithCCPoint(Vec2(coordinateOf(station["x"]), coordinateOf(station["y"]))));
    }
    return points;
}

UIViewGuankaPage* UIViewGuankaPage::createWithFrame(const Rect& rect, int type) {
    return createAndInit<UIViewGuankaPage>(rect, type);
}

bool UIViewGuankaPage::initWithFrame(const Rect& rect, int type) {
    if (!Layer::init()) return false;
    m_frame = placeAtWholeFrame(this, rect);
    m_type = type;
    m_items = Array::create();

    // The page itself takes no touches; its listener only lets touches pass on to what is behind.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [](Touch*) { return false; };
    m_listener = listener;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    const float k = pageScale();
    m_points = Array::create();
    for (Ref* point : *readStations(stationFile())) {
        const Vec2 p = static_cast<ObjPoint*>(point)->getPoint();
        // Scaled by the same k as the picture, so stations stay on its road; at 0.4 an x of 333
        // becomes 133.
        m_points->addObject(ObjPoint::createWithCCPoint(Vec2(std::round(p.x * k), std::round(p.y * k))));
    }

    m_path = Sprite::create(pathPicture());
    m_path->setAnchorPoint(Vec2(0, 0));
    m_path->setPosition(Vec2(0, 0));
    m_path->setScale(k);
    addChild(m_path);

    // A thumbnail covers its station's whole pad, so a finger anywhere on the circle opens it.
    const float unit = pictureUnit();
    // A large picture at scale 0.4 gives 168 * 0.4 = 67.2, so pads of 67, and a thumbnail scale of
    // 0.24.
    const int pad = static_cast<int>(kStationPadDiameter * unit * k);
    m_itemWidth = pad;
    m_itemHeight = pad;
    m_thumbnailScale = 0.6f * unit * k;
    return true;
}

void UIViewGuankaPage::updateItemGuanka() {
    m_path->setVisible(true);
    // Old items are taken off the page before the list is emptied, so a repeated call replaces
    // them instead of stacking new ones on top.
    for (Ref* item : *m_items) static_cast<Node*>(item)->removeFromParent();
    m_items->removeAllObjects();

    const float ph = m_frame.size.height;
    const int stations = static_cast<int>(m_points->count());
    for (int i = 0; i < stations && i < m_numOfItem; ++i) {
        // For a page 600 high, a station at (133, 200) and pads of 67, the item's corner is at 133
        // - 33 = 100 and 600 - 200 - 33 = 367.
        const Vec2 station = m_points->at<ObjPoint>(static_cast<size_t>(i))->getPoint();
        // Centred on the station; the station's y runs down from the page's top edge.
        UIViewGuankaItem* item = UIViewGuankaItem::createWithFrame(
            Rect(static_cast<int>(station.x - m_itemWidth / 2),
                 static_cast<int>(ph - station.y - m_itemHeight / 2), m_itemWidth, m_itemHeight));
        item->setAnchorPoint(Vec2(0, 0));
        item->setType(m_type);
        addChild(item);
        // Item 3 of page 2 with 25 to a page is level index 53, given the text "54".
        const int index = i + m_index * m_pageTotalMax;
        item->setIndex(index);
        item->setName("guankaItem_" + std::to_string(index));
        item->setDelegate(this);
        // On a page whose thumbnails are off, the new items load nothing in updateInfo below.
        item->setThumbnailShown(m_thumbnailsShown);
        item->setThumbnailScale(m_thumbnailScale);
        item->updateInfo(std::to_string(index + 1));
        m_items->addObject(item);
    }
    // A page not yet on stage has no settled place in the window; onEnter makes this check for it.
    if (isRunning()) showThumbnails(isNearWindow());
}

void UIViewGuankaPage::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
    // Checked at once, so a page that enters in sight has its pictures without waiting for the
    // first update.
    showThumbnails(isNearWindow());
}

void UIViewGuankaPage::update(float /*dt*/) {
    // Asking every frame spares the page from being told of scrolling, and costs little because
    // showThumbnails returns when nothing changed.
    showThumbnails(isNearWindow());
}

bool UIViewGuankaPage::isNearWindow() const {
    const Size win = Director::getInstance()->getWinSize();
    const Size size = getContentSize();
    const Vec2 a = convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = convertToWorldSpace(Vec2(size.width, size.height));
    // The corners are sorted, so the rectangle keeps a positive size even if a parent's transform
    // flips the page. For a page 800 wide in a window 1000 wide, near means a right edge beyond
    // -800 and a left edge below 1800.
    const Rect page(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    // The window widened by one page on every side: a drag shows a page only after its pictures
    // were loaded in an earlier frame.
    // (A page that only touches that band is not near.)
    return page.getMaxX() > -page.size.width && page.getMinX() < win.width + page.size.width &&
           page.getMaxY() > -page.size.height && page.getMinY() < win.height + page.size.height;
}

void UIViewGuankaPage::showThumbnails(bool shown) {
    // Items are told only when the state changes; new ones get the current state in
    // updateItemGuanka.
    if (shown == m_thumbnailsShown) return;
    m_thumbnailsShown = shown;
    for (Ref* item : *m_items) static_cast<UIViewGuankaItem*>(item)->setThumbnailShown(shown);
}

void UIViewGuankaPage::viewGuankaItemClick(UIViewGuankaItem* item, int index) {
    if (m_delegate) m_delegate->viewGuankaPageItemClick(this, item, index);
}
