/*
 * Lays out one row of a list by throwing away its current items and building new ones from a slice
 * of a shared entry array. The items-per-row and shown-items counts have to be set before
 * updateItem, since both bound its loop.
 */
#include "Classes/scene/UIViewCellMoreApp.h"

#include "Classes/common/SizeClass.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/scene/VideoInfo.h"
#include "engine/scene/Director.h"

using namespace engine;

UIViewCellMoreApp* UIViewCellMoreApp::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewCellMoreApp>(rect);
}

bool UIViewCellMoreApp::initWithFrame(const Rect& rect) {
    if (!Control::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    m_frame = placeAtWholeFrame(this, rect);
    m_items = Array::create();
    return true;
}

void UIViewCellMoreApp::updateItem(int row, Array* entries) {
    // Keeps the row alive until the rebuild ends, even if another reference to it is dropped
    // meanwhile.
    RefPtr<UIViewCellMoreApp> self(this);
    for (Ref* r : *m_items) {
        auto* item = static_cast<UIViewAppItem*>(r);
        item->stopHttpRequest();
        item->removeFromParentAndCleanup(true);
    }
    m_items->removeAllObjects();

    const float F = getLayoutUnit();
    const int a = int(40 * F);
    const int n = m_cellItemNum;
    if (n <= 0) return;
    // The n items share what n + 1 gaps leave: width 1000, a = 40 and n = 3 give (1000 - 160) / 3
    // = 280, with items at 40, 360 and 680.
    const int d = int((m_frame.size.width - a * (n + 1)) / n);
    const int itemHeight = int(m_frame.size.height);
    const size_t count = entries ? entries->count() : 0;
    for (int i = 0; i < n && i < m_cellItemTotal; ++i) {
        UIViewAppItem* item =
            UIViewAppItem::createWithFrame(Rect(float(a + i * (a + d)), 0, float(d), float(itemHeight)));
        if (!item) continue;
        addChild(item);
        item->setDelegate(this);
        item->setAnchorPoint(Vec2(0, 0));
        // Row 2 with n = 3 covers entries 6 to 8; an item past the last entry is still added,
        // unfilled.
        const int k = i + n * row;
        if (k >= 0 && size_t(k) < count) item->updateItem(entries->at<VideoInfo>(size_t(k)));
        item->setIndex(k);
        m_items->addObject(item);
    }
}

void UIViewCellMoreApp::viewAppItemDidClick(UIViewAppItem* item) {
    if (m_delegate) m_delegate->viewCellMoreAppDidClick(this, item, item ? item->getIndex() : -1);
}
