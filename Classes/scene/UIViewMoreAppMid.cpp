/*
 * Turns a list of categories into tabs on a segment row and reports choices to its delegate as
 * indexes. The bar is itself the row's delegate, so a tab's tap comes in through
 * viewSegmenDidClick and goes out through viewMoreAppMidDidClick. The arrival of the list uses the
 * same way out, with index 0.
 */
#include "Classes/scene/UIViewMoreAppMid.h"

#include "Classes/common/SegmentItemInfo.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/scene/VideoInfo.h"

using namespace engine;

const Color3B UIViewMoreAppMid::kNormalColor(255, 255, 255);
const Color3B UIViewMoreAppMid::kSelectedColor(39, 203, 148);

UIViewMoreAppMid* UIViewMoreAppMid::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewMoreAppMid>(rect);
}

bool UIViewMoreAppMid::initWithFrame(const Rect& rect) {
    if (!Control::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    m_frame = placeAtWholeFrame(this, rect);

    m_segment = UIViewSegment::createWithFrame(Rect(0, 0, m_frame.size.width, m_frame.size.height));
    m_segment->setAnchorPoint(Vec2(0, 0));
    m_segment->setDelegate(this);
    m_segment->normalColor = kNormalColor;
    m_segment->selectedColor = kSelectedColor;
    addChild(m_segment);
    return true;
}

void UIViewMoreAppMid::parserSortListDidFinish(Array* list) {
    m_categories = list;
    // A null list adds no tabs, yet index 0 is still reported below.
    if (list) {
        for (Ref* r : *list) {
            auto* info = dynamic_cast<VideoInfo*>(r);
            if (!info) continue;
            SegmentItemInfo* item = SegmentItemInfo::create();
            item->setTitle(info->getTitle());
            m_segment->addItem(item);
        }
    }
    if (m_delegate) {
        // Holds the bar while the delegate runs, in case the delegate releases it.
        RefPtr<UIViewMoreAppMid> self(this);
        m_delegate->viewMoreAppMidDidClick(this, 0);
    }
}

void UIViewMoreAppMid::viewSegmenDidClick(UIViewSegment* /*segment*/, UIViewSegmentItem* item) {
    if (m_delegate && item) m_delegate->viewMoreAppMidDidClick(this, item->getIndex());
}
