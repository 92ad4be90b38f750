// UTF-8 text helpers and the labels that show text: any bytes as the text (often not UTF-8), the
// first two bytes picking a font size and a width. Cut, broken into lines, and laid out and drawn by
// a label and by both kinds of text box.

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

    Scene* scene = Director::getInstance()->getRunningScene();
    Label* label = Label::createWithTTF("", font, float(fontSize), Size(width, 0));
    label->setString(text);
    scene->addChild(label);
    for (int type : {UIViewText::kTypeScrolling, UIViewText::kTypeLabel}) {
        UIViewText* box = UIViewText::createWithFrame(Rect(0, 0, width, float(fontSize) * 3), type);
        box->setFontSize(fontSize);
        box->setText(text);
        scene->addChild(box);
    }
    fuzz::endInput();  // draws them once
    scene->removeAllChildren();
    fuzz::endInput();
    return 0;
}
