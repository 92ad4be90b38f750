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

int UIViewText::scrollingTextHeight(const std::string& text, int width, int fontSize) {
    Label* label =
        Label::createWithTTF(multiLineString(cutForDisplay(text), static_cast<float>(width), kFont, fontSize),
                             kFont, static_cast<float>(fontSize), Size(static_cast<float>(width), 0),
                             TextHAlignment::LEFT, TextVAlignment::TOP);
    return label ? static_cast<int>(std::ceil(label->getContentSize().height)) : 0;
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
        const int fittingLines = static_cast<int>(m_frame.size.height / lineHeight);
        shown = getStringOfLength(text, kFont, static_cast<float>(fittingLines * width), size);
    }
    shown = multiLineString(shown, static_cast<float>(width), kFont, size);

    if (m_type == kTypeScrolling) {
        // The label is as tall as the lines it shows (line feeds in the text count), the content
        // is the label or the view, whichever is taller, so the text scrolls as far as its last
        // line and no further.
        m_label->setDimensions(static_cast<float>(width), 0);
        m_label->setString(shown);
        const float height = m_label->getContentSize().height;
        // The view shows whole lines: it stands at the top of the frame, and the space below its
        // last whole line stays empty, so the line above the dialog's buttons is never cut.
        const int labelLine = m_label->getLineHeight() > 0 ? m_label->getLineHeight() : lineHeight;
        const float frameHeight = m_frame.size.height;
        const int wholeLines = static_cast<int>(frameHeight / labelLine);
        const float viewHeight = wholeLines > 0 ? static_cast<float>(wholeLines * labelLine) : frameHeight;
        m_scrollView->setViewSize(Size(m_frame.size.width, viewHeight));
        m_scrollView->setPosition(Vec2(0, static_cast<int>(frameHeight - viewHeight)));
        const float containerHeight = std::max(height, viewHeight);
        m_container->setContentSize(Size(static_cast<float>(width), containerHeight));
        m_label->setPosition(Vec2(static_cast<int>((m_frame.size.width - width) * 0.5f),
                                  static_cast<int>(containerHeight - height)));
        // The top of the text shows first.
        m_scrollView->setContentOffset(Vec2(0, viewHeight - containerHeight), false);
        return;
    }
    const int lines = width > 0 ? (textWidth + width - 1) / width : 0;
    const float height = 2.0f * lines * lineHeight;
    m_label->setDimensions(static_cast<float>(width), height);
    m_label->setString(shown);
    m_label->setPosition(Vec2(0, static_cast<int>(m_frame.size.height - height)));
}
