/*
 * Builds a centred row of dot sprites and swaps their pictures to mark the current page. The calls
 * have an order: setPageNum, then updateItem, then setSelItem, which only touches dots that
 * already exist. A page count changed after the row is built does not alter it.
 */
#include "Classes/common/UIViewPageDot.h"

#include "Classes/common/WholeFrame.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {
constexpr const char* kDotUnselected = "ui/common/page_dot_unsel.png";
constexpr const char* kDotSelected = "ui/common/page_dot_sel.png";
constexpr int kDotGap = 4;

}  // namespace

UIViewPageDot* UIViewPageDot::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewPageDot>(rect);
}

bool UIViewPageDot::initWithFrame(const Rect& rect) {
    if (!Control::init()) return false;
    m_dots = Array::create();
    setAnchorPoint(Vec2(0, 0));
    m_frame = placeAtWholeFrame(this, rect);
    return true;
}

void UIViewPageDot::updateItem() {
    if (!m_dots->empty()) return;
    const int n = m_pageNum;
    for (int i = 0; i < n; ++i) {
        Sprite* dot = Sprite::create(kDotUnselected);
        dot->setAnchorPoint(Vec2(0, 0));
        const Size box = dot->getBoundingBox().size;
        const float w = box.width, h = box.height;
        // The row is counted with a gap before each dot and one after the last. Three dots 8 wide
        // in a frame of 100 take 40, so the row starts at 30 and the dots at 34, 46 and 58.
        const int x = static_cast<int>((m_frame.size.width - (kDotGap * n + w * n + kDotGap)) * 0.5f) +
                      i * static_cast<int>(w + kDotGap) + kDotGap;
        const int y = static_cast<int>((m_frame.size.height - h) * 0.5f);
        dot->setPosition(Vec2(x, y));
        addChild(dot);
        m_dots->addObject(dot);
    }
}

void UIViewPageDot::setSelItem(int index) {
    for (size_t i = 0; i < m_dots->count(); ++i) {
        auto* dot = m_dots->at<Sprite>(i);
        // An index outside the row leaves every dot unselected.
        dot->setTexture(static_cast<int>(i) == index ? kDotSelected : kDotUnselected);
        if (Texture2D* texture = dot->getTexture())
            dot->setTextureRect(Rect(0, 0, texture->getPixelsWide(), texture->getPixelsHigh()));
    }
}
