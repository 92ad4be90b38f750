#pragma once
// The tour's layout report (layout.json beside its screenshots): for every screen photographed,
// the window size, where the canvas stands in it, the device it stands for (its diagonal in inches
// and window pixels per millimetre, SizeClass.h), and each visible control that takes touches
// with its title (or picture name) and its rectangle in window pixels, origin top-left, y down,
// as in the screenshots. Controls scrolled inside a list or surface are cut to the part in view
// ("cut": true when part of them is out of it) and name the list they belong to.

#include <string>

#include "engine/base/Types.h"
#include "engine/base/Value.h"

namespace lianzi::desktop {

class LayoutReport {
public:
    // Adds the running scene as screen `name`; `sheet`, when not empty, is the writing sheet's
    // rectangle on the canvas.
    void addScreen(const std::string& name, const engine::Rect& sheet = engine::Rect());
    // {"screens": [...]}, as write() puts it in the file.
    engine::Value document() const;
    bool write(const std::string& path) const;

private:
    engine::ValueVector m_screens;
};

}  // namespace lianzi::desktop
