/*
 * Lines up text tabs inside a horizontal scroll view and marks the selected one by colour alone.
 * addItem places a tab at m_nextX, widens the container and makes this row the tab's delegate. A
 * tap comes back through segmentItemDidClick, which recolours the titles and then tells the row's
 * own delegate.
 */
#include "Classes/common/UIViewSegment.h"

#include "Classes/common/AppFont.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/WholeFrame.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

UIViewSegment* UIViewSegment::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewSegment>(rect);
}

bool UIViewSegment::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    m_frame = placeAtWholeFrame(this, rect);
    m_nextX = 0;
    const float u = getLayoutUnit();
    // Halved as a whole number: u of 0.5 gives 60 / 2 = 30.
    m_tabGap = int(u * 120) / 2;
    m_items = Array::create();

    m_container = Layer::create();
    m_container->setAnchorPoint(Vec2(0, 0));
    // Starts with no width; addItem widens it as tabs arrive.
    m_container->setContentSize(Size(0, m_frame.size.height));
    m_scrollView = ScrollView::create(m_frame.size, m_container);
    m_scrollView->setDirection(ScrollView::Direction::Horizontal);
    m_scrollView->setPosition(0, 0);
    m_scrollView->setContentOffset(Vec2(0, 0));
    addChild(m_scrollView);
    return true;
}

void UIViewSegment::addItem(SegmentItemInfo* info) {
    if (!info) return;
    const int fontSize = getStandardFontSize();
    const std::string title = cutForDisplay(info->getTitle());
    // Serves only to measure the title. It needs the same cut text and font size as the tab, or
    // the width would not fit.
    Label* measure = Label::createWithTTF(title, kAppFont, float(fontSize));
    const int w = int(measure->getContentSize().width);

    const Rect frame(float(m_nextX), 0, float(w + 10), float(int(getContentSize().height)));
    UIViewSegmentItem* item = UIViewSegmentItem::createWithFrame(frame);
    item->setInfo(info);
    item->updateItem(title);
    log("%s", clippedForLog(info->getTitle()).c_str());
    item->setDelegate(this);
    item->setAnchorPoint(Vec2(0, 0));

    // With a title 50 wide and a gap of 30, the first tab covers 0 to 60 and the next starts at
    // 90. m_nextX is also the content width, so a gap follows the last tab.
    m_nextX += w + 10 + m_tabGap;
    // Taken before addObject, so the index equals the tab's place in m_items, which selectItem
    // relies on after a tap.
    item->setIndex(int(m_items->count()));
    m_container->setContentSize(Size(float(m_nextX), getContentSize().height));
    // The view re-clamps the offset to the new extent.
    m_scrollView->setContentOffset(m_scrollView->getContentOffset());

    m_container->addChild(item);
    m_items->addObject(item);
    // Every added tab moves the selection back to the first one, without telling the delegate.
    selectItem(0);
}

UIViewSegmentItem* UIViewSegment::getItem(int index) const {
    if (index < 0 || size_t(index) >= m_items->count()) return nullptr;
    return m_items->at<UIViewSegmentItem>(size_t(index));
}

void UIViewSegment::selectItem(int index) {
    if (index < 0 || size_t(index) >= m_items->count()) return;
    // No selected index is stored. Resetting all titles first clears the old selection, and
    // colours the owner changes later show at the next call.
    for (size_t i = 0; i < m_items->count(); ++i) {
        auto* item = m_items->at<UIViewSegmentItem>(i);
        if (item && item->getLabelTitle()) item->getLabelTitle()->setColor(normalColor);
    }
    if (auto* selected = getItem(index); selected && selected->getLabelTitle())
        selected->getLabelTitle()->setColor(selectedColor);
}

void UIViewSegment::segmentItemDidClick(UIViewSegmentItem* item) {
    if (!item) return;
    // Recolours before the callback, so the delegate already sees the new selection.
    selectItem(item->getIndex());
    if (m_delegate) m_delegate->viewSegmenDidClick(this, item);
}
