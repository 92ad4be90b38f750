// UTF-8 text helpers and the labels that show text: any bytes as the text (often not UTF-8), the
// first two bytes picking a font size and a width. Cut, broken into lines, and laid out by a label
// and by both kinds of text box; drawn too when its area is small (drawing costs with the text's
// area, and one large text drawn took longer than a hundred laid out: long texts are for the
// layout, small ones for the drawing).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/common/TextUtil.h"
#include "Classes/common/UIViewText.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzSupport.h"

using namespace engine;

namespace {
// Pixels of the laid-out label (its width by its lines' height).
constexpr float kLargestDrawnArea = 8192;
// Each line is rendered by the font on its own.
constexpr size_t kMostDrawnLines = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzz::initEngine();
    // Sizes 1..32 and widths 0..508 reach every branch of the layout while keeping the drawing
    // (pixel loops, counted for coverage) quick enough for many inputs a second.
    const int fontSize = 1 + data[0] % 32;
    const float width = float(data[1] % 128) * 4;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const char* font = UIViewText::kFont;

    utf8Length(text);
    utf8CharStarts(text);
    getLengthOfString(text, font, fontSize);
    getStringOfLength(text, font, width, fontSize);
    multiLineString(text, width, font, fontSize);

    cutForDisplay(text);

    // The label and the boxes are made once and given each input's size, width and text.
    static Label* label = [] {
        Label* made = Label::createWithTTF("", UIViewText::kFont, 12);
        made->retain();
        return made;
    }();
    static UIViewText* boxes[2] = {};
    const int types[2] = {UIViewText::kTypeScrolling, UIViewText::kTypeLabel};
    for (int i = 0; i < 2; ++i)
        if (!boxes[i]) {
            boxes[i] = UIViewText::createWithFrame(Rect(0, 0, 100, 30), types[i]);
            boxes[i]->retain();
        }

    // Each setter lays the text out again: the size and width are set on an empty label.
    label->setString("");
    label->setFontSize(float(fontSize));
    label->setDimensions(width, 0);
    label->setString(text);
    const Size laidOut = label->getContentSize();
    const bool draw =
        laidOut.width * laidOut.height <= kLargestDrawnArea && label->getStringNumLines() <= kMostDrawnLines;
    // Both kinds of box lay the text out; the top bit of the width byte picks the one drawn.
    UIViewText* drawnBox = boxes[(data[1] & 0x80) ? 0 : 1];
    for (UIViewText* box : boxes) {
        box->setText("");
        box->setFrame(Rect(0, 0, width, float(fontSize) * 3));
        box->setFontSize(fontSize);
        box->setText(text);
    }
    Scene* scene = Director::getInstance()->getRunningScene();
    if (draw) {
        scene->addChild(label);
        scene->addChild(drawnBox);
    }
    fuzz::endInput(draw);  // draws them once
    if (draw) {
        scene->removeAllChildren();
        fuzz::endInput(false);
    }
    return 0;
}
