// Line heights from the real font, for the text model's cache (TextUtil.cpp).
#include <string>

#include "engine/render/Label.h"

int measureFontHeightWithLabel(const std::string& font, int fontSize) {
    engine::Label* label = engine::Label::createWithTTF("font", font, static_cast<float>(fontSize));
    return label ? static_cast<int>(label->getContentSize().height) : 0;
}
