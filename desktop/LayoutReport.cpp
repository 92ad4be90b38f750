/*
 * Describes the running scene as JSON: which controls take touches and where they stand in the
 * window. addScreen() asks the director for the canvas fit, starts from the scene or the panel
 * covering it, and walks the visible nodes. A node that gets a name is listed and not searched
 * further; a scroll view narrows the area its children may be seen in. The entries gather in one
 * list, which document() wraps and write() puts out whole, so the file can be written again after
 * each added screen.
 */
#include "desktop/LayoutReport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Classes/common/JsonWriter.h"
#include "Classes/common/PopViewController.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/UIViewSegmentItem.h"
#include "Classes/scene/UIViewAppItem.h"
#include "Classes/scene/UIViewCellSetting.h"
#include "Classes/scene/UIViewGuankaItem.h"
#include "Classes/scene/UIViewHistoryDate.h"
#include "Classes/scene/UIViewHomeItemTop.h"
#include "Classes/scene/UIViewZiHistory.h"
#include "Classes/scene/VideoInfo.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/CanvasFit.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

namespace lianzi::desktop {

namespace {

// Reads the cache key as a path and keeps its last part: a key ending in "ui/back.png" gives
// "back.png". An empty key gives "", which sends controlName() on to the button's own name.
std::string pictureName(const Texture2D* texture) {
    const std::string key = TextureCache::getInstance()->getKeyForTexture(texture);
    return key.empty() ? std::string() : std::filesystem::path(key).filename().string();
}

// Empty text counts as blank too, as the search then finds nothing.
bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\n") == std::string::npos;
}

// What a touch-taking view is called in the report; "" for nodes that take no touches of their own.
std::string controlName(Node* node) {
    // The first usable name wins: title, background picture, node name, then the plain word
    // "button".
    if (auto* button = dynamic_cast<ControlButton*>(node)) {
        // With no name, a disabled button is not listed, but the walk still goes on into its
        // children.
        if (!button->isEnabled()) return std::string();
        if (button->getTitleLabel() && !isBlank(button->getTitleLabel()->getString()))
            return button->getTitleLabel()->getString();
        if (Scale9Sprite* bg = button->getBackgroundSprite()) {
            const std::string picture = pictureName(bg->getTexture());
            if (!picture.empty()) return picture;
        }
        return button->getName().empty() ? "button" : button->getName();
    }
    // Indices count from 0 and names from 1: item 0 is "character 1".
    if (auto* item = dynamic_cast<UIViewGuankaItem*>(node))
        return item->isClickable() ? "character " + std::to_string(item->getIndex() + 1) : std::string();
    if (auto* bubble = dynamic_cast<UIViewHistoryDate*>(node))
        return "bubble " + std::to_string(bubble->getIndex() + 1);
    if (auto* picture = dynamic_cast<UIViewZiHistory*>(node))
        return "writing " + std::to_string(picture->getIndex() + 1);
    if (auto* tab = dynamic_cast<UIViewSegmentItem*>(node)) {
        const Label* label = tab->getLabelTitle();
        return label && !isBlank(label->getString()) ? label->getString()
                                                     : "tab " + std::to_string(tab->getIndex() + 1);
    }
    if (dynamic_cast<UIViewWordWrite*>(node)) return "writing pad";
    if (auto* row = dynamic_cast<UIViewCellSetting*>(node)) {
        const Label* label = row->getTitleLabel();
        return label && !isBlank(label->getString()) ? label->getString() : "settings row";
    }
    if (auto* app = dynamic_cast<UIViewAppItem*>(node)) {
        const Label* label = app->getTitleLabel();
        return label && !isBlank(label->getString()) ? label->getString() : "app";
    }
    if (dynamic_cast<UIViewHomeItemTop*>(node)) return "featured app";
    return std::string();
}

// Spans 0 to 100 and 80 to 200 share 80 to 100; areas that only touch, or lie apart, give the
// empty Rect, by which addScreen() drops a control.
Rect intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// A canvas rectangle in window pixels, top-left origin, as a JSON object.
Value windowRect(const CanvasFit& fit, const Rect& canvasRect) {
    const Rect r = fit.toWindow(canvasRect);
    ValueMap out;
    out["x"] = Value(std::round(r.origin.x * 100) / 100);
    // The fit's y goes up and the report's goes down: in a window 600 high, a box from 100 to 150
    // gets y 450.
    out["y"] = Value(std::round((fit.window.height - r.getMaxY()) * 100) / 100);
    out["width"] = Value(std::round(r.size.width * 100) / 100);
    out["height"] = Value(std::round(r.size.height * 100) / 100);
    return Value(std::move(out));
}

// The content rectangle starts at the node's own origin, so the node's full transform puts it on
// the canvas, which is what windowRect() expects.
Rect worldBox(Node* node) {
    return rectApplyTransform(Rect(Vec2(), node->getContentSize()), node->getNodeToWorldTransform());
}

}  // namespace

void LayoutReport::addScreen(const std::string& name, const Rect& sheet) {
    Director* director = Director::getInstance();
    // Taken once, so that every rectangle of this entry goes through the same fit.
    const CanvasFit fit = director->getCanvasFit();
    ValueMap screen;
    screen["screen"] = Value(name);
    ValueMap window;
    window["width"] = Value(int(fit.window.width));
    window["height"] = Value(int(fit.window.height));
    screen["window"] = Value(std::move(window));
    screen["canvas"] = windowRect(fit, Rect(Vec2(), fit.canvas));
    // The device the window stands for, so a reader can tell a target's size in millimetres.
    ValueMap device;
    // The shorter side decides, whichever way the window is turned; a side equal to the limit
    // already counts as a tablet.
    device["inches"] = Value(double(std::min(fit.window.width, fit.window.height) < kPhoneShortSide
                                        ? std::round(kPhoneDiagonalInches * 10) / 10
                                        : std::round(kTabletDiagonalInches * 10) / 10));
    device["pixelsPerMm"] =
        Value(double(std::round(pixelsPerMillimetre(fit.window.width, fit.window.height) * 1000) / 1000));
    screen["device"] = Value(std::move(device));
    if (sheet.size.width > 0 && sheet.size.height > 0) screen["sheet"] = windowRect(fit, sheet);

    ValueVector controls;
    Scene* scene = director->getRunningScene();
    // A modal panel on top takes every touch: only its own controls count.
    Node* root = scene;
    // Only direct children of the scene are looked at, and the last visible panel wins, as later
    // children are drawn over earlier ones.
    if (scene)
        for (Node* child : scene->getChildren())
            if (child->isVisible() && dynamic_cast<PopViewController*>(child)) root = child;
    // Numbers start at 1 on each screen, because 0 means "in no list" throughout the walk.
    int lists = 0;
    // `view` has a meaning only when `list` is not 0. A hidden node takes its whole subtree out of
    // the report.
    std::function<void(Node*, Rect, int)> walk = [&](Node* node, Rect view, int list) {
        if (!node->isVisible()) return;
        const std::string title = controlName(node);
        if (!title.empty()) {
            const Rect whole = worldBox(node);
            const Rect box = list ? intersection(whole, view) : whole;
            // A control scrolled wholly out of its list has an empty box and is left out.
            if (box.size.width > 0 && box.size.height > 0) {
                ValueMap control;
                control["name"] = Value(title);
                control["rect"] = windowRect(fit, box);
                // The 0.01 allowance absorbs float rounding: of a height of 100, 99.995 in view is
                // whole and 60 is cut.
                if (list) control["list"] = Value(list);
                // Partly scrolled out of its list: its size in view says nothing of its target.
                if (list && (box.size.width + 0.01f < whole.size.width ||
                             box.size.height + 0.01f < whole.size.height))
                    control["cut"] = Value(true);
                controls.push_back(Value(std::move(control)));
            }
            // A control's own parts are not controls of their own.
            return;
        }
        if (auto* scroll = dynamic_cast<ScrollView*>(node)) {
            // A list inside a list shows only what both let through, but its controls carry the
            // inner number.
            const Rect inner = list ? intersection(scroll->getViewRect(), view) : scroll->getViewRect();
            const int id = ++lists;
            for (Node* child : node->getChildren()) walk(child, inner, id);
            return;
        }
        for (Node* child : node->getChildren()) walk(child, view, list);
    };
    // Without a running scene the entry is still added, with no controls.
    if (root) walk(root, Rect(), 0);
    screen["controls"] = Value(std::move(controls));
    m_screens.push_back(Value(std::move(screen)));
}

Value LayoutReport::document() const {
    ValueMap document;
    // Before the first addScreen() the document has no "screens" key at all.
    if (!m_screens.empty()) document["screens"] = Value(m_screens);
    return Value(std::move(document));
}

bool LayoutReport::write(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    out << writeJson(document(), " ") << "\n";
    return bool(out);
}

}  // namespace lianzi::desktop
