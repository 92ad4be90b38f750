#pragma once
// The app's one button factory. A button is an engine control button over a scale-9 picture, its
// bottom-left corner at its position (anchor (0, 0)), no zoom when pressed, and `handler` called
// once per tap (touch-up-inside) with the button as sender.

#include <string>

#include "engine/base/Types.h"
#include "engine/ui/Control.h"

namespace engine {
class ControlButton;
}

// With `useCaps` the button is as large as its title (text-model width, font line height) plus
// the caps (cap sizes made even) on each side, and the pictures stretch between the caps; without,
// the button keeps the normal picture's size.
engine::ControlButton* createBtn(const std::string& normalPicture, const std::string& pressedPicture,
                                 const std::string& title, int capWidth, int capHeight,
                                 const std::string& font, int fontSize, engine::Control::Handler handler,
                                 const engine::Color3B& titleColor, const engine::Color3B& pressedTitleColor,
                                 bool useCaps);

// createBtn with no caps: the button keeps its picture's size.
engine::ControlButton* createBtnNotScale(const std::string& normalPicture, const std::string& pressedPicture,
                                         const std::string& title, const std::string& font, int fontSize,
                                         engine::Control::Handler handler, const engine::Color3B& titleColor,
                                         const engine::Color3B& pressedTitleColor);

// createBtn with caps: the button grows to fit its title.
engine::ControlButton* createBtnScale(const std::string& normalPicture, const std::string& pressedPicture,
                                      const std::string& title, int capWidth, int capHeight,
                                      const std::string& font, int fontSize, engine::Control::Handler handler,
                                      const engine::Color3B& titleColor,
                                      const engine::Color3B& pressedTitleColor);

// A button at its normal picture's original size (not stretched, no title colours of its own)
// with the highlighted picture when pressed and `title` in the app font at `fontSize`; anchor
// (0, 0), no zoom. The caller scales, places it and gives it its handler.
engine::ControlButton* createPictureButton(const std::string& normalPicture,
                                           const std::string& highlightedPicture, const std::string& title,
                                           int fontSize);
