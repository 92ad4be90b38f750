/*
 * Shows text in a box, either scrolling vertically or cut to a fixed area. Creation builds the
 * nodes for the chosen type, and setText then measures the text, breaks it into lines, sizes the
 * label and aligns its top with the top of the box. It relies on the frame and font size stored
 * earlier. The y axis points up, so top alignment is always worked out from a height difference.
 */
#include "Classes/common/UIViewText.h"

#include <algorithm>
#include <cmath>

#include "Classes/common/SizeClass.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/WholeFrame.h"
#include "engine/render/Label.h"
#include "engine/scene/Layer.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

UIViewText* UIViewText::createWithFrame(const Rect& rect, int type) {
    return createAndInit<UIViewText>(rect, type);
}

bool UIViewText::initWithFrame(const Rect& rect, int type) {
    if (!Control::init()) return false;
    m_type = type;
    setAnchorPoint(Vec2(0, 0));
    m_frame = placeAtWholeFrame(this, rect);

    m_fontSize = getStandardFontSize();
    m_label = Label::createWithTTF(" ", kFont, static_cast<float>(m_fontSize), Size::ZERO,
                                   TextHAlignment::LEFT, TextVAlignment::TOP);
    m_label->setAnchorPoint(Vec2(0, 0));
    m_label->setTextColor(Color4B::WHITE);
    m_label->setPosition(Vec2(0, 0));

    // Only this type gets a container and a scroll view, and setText uses both for it, so the type
    // has to stay the one the view was built with.
    if (m_type == kTypeScrolling) {
        m_container = Layer::create();
        m_container->setContentSize(m_frame.size);
        m_container->addChild(m_label);
        m_scrollView = ScrollView::create(m_frame.size, m_container);
        m_scrollView->setDirection(ScrollView::Direction::Vertical);
        m_scrollView->setPosition(Vec2(0, 0));
        m_scrollView->setContentOffset(Vec2(0, 0), false);
        addChild(m_scrollView);
    } else {
        m_label->setDimensions(m_frame.size.width, m_frame.size.height);
        addChild(m_label);
    }
    return true;
}

void UIViewText::setFontSize(int size) {
    // Line breaks and label height follow the new size at the next setText.
    m_fontSize = size;
    m_label->setFontSize(static_cast<float>(size));
}

void UIViewText::setText(const std::string& fullText) {
    const std::string text = cutForDisplay(fullText);
    const int width = static_cast<int>(m_frame.size.width);
    const int size = m_fontSize;
    // A font that cannot be measured still gets lines one font size high.
    int lineHeight = getHeightOfFont(kFont, size);
    if (lineHeight <= 0) lineHeight = std::max(1, size);

    const int textWidth = getLengthOfString(text, kFont, size);
    std::string shown = text;
    if (m_type == kTypeLabel) {
        // A frame 100 high with lines of 30 fits 3; at width 200 the text is then cut to a length
        // of 600.
        const int fittingLines = static_cast<int>(m_frame.size.height / lineHeight);
        shown = getStringOfLength(text, kFont, static_cast<float>(fittingLines * width), size);
    }
    shown = multiLineString(shown, static_cast<float>(width), kFont, size);

    // Rounds up: a length of 450 at width 200 gives 649 / 200, so 3 lines. A zero width gives no
    // lines instead of a division by zero.
    const int lines = width > 0 ? (textWidth + width - 1) / width : 0;
    // Twice the estimated lines: 3 lines of 30 make 180.
    const float height = 2.0f * lines * lineHeight;
    m_label->setDimensions(static_cast<float>(width), height);
    m_label->setString(shown);

    if (m_type == kTypeScrolling) {
        const float viewHeight = m_frame.size.height;
        // Whole pages: 180 in a view 100 high gives 2, so the container is 200 high.
        const int pages = viewHeight > 0 ? static_cast<int>(std::ceil(height / viewHeight)) : 0;
        const float containerHeight = pages * viewHeight;
        m_container->setContentSize(Size(static_cast<float>(width), containerHeight));
        // With those numbers y is 20, which puts the label's top at the container's top.
        m_label->setPosition(Vec2(static_cast<int>((m_frame.size.width - width) * 0.5f),
                                  static_cast<int>(containerHeight - height)));
        // The top of the text shows first.
        m_scrollView->setContentOffset(Vec2(0, viewHeight - containerHeight), false);
    } else {
        // A label taller than the frame gets a negative y, such as 100 - 180 = -80, and its first
        // line still starts at the top.
        m_label->setPosition(Vec2(0, static_cast<int>(m_frame.size.height - height)));
    }
}
