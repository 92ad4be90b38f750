/*
 * Fills one grid row with square handwriting pictures and passes their taps on. updateFrame sets
 * the size that updateItem lays out by, and updateItem also reads the item counts, so frame and
 * counts must be set before it runs. Each rebuild throws the old pictures away; a new frame alone
 * does not move those already shown.
 */
#include "Classes/scene/UIViewCellZiHistory.h"

#include <algorithm>

#include "Classes/common/SizeClass.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/model/PicInfo.h"
#include "engine/scene/Director.h"

using namespace engine;

UIViewCellZiHistory* UIViewCellZiHistory::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewCellZiHistory>(rect);
}

bool UIViewCellZiHistory::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    updateFrame(rect);
    m_pictures = Array::create();
    return true;
}

void UIViewCellZiHistory::updateFrame(const Rect& rect) {
    m_frame = placeAtWholeFrame(this, rect);
}

void UIViewCellZiHistory::updateItem(int row, Array* records) {
    m_index = row;
    // Pictures leave the layer while the array still lists them; emptying the array first would
    // leave the old ones on screen.
    for (Ref* picture : *m_pictures) static_cast<Node*>(picture)->removeFromParent();
    m_pictures->removeAllObjects();
    // Leaves the row empty and keeps the slot width below from dividing by zero.
    if (m_cellItemNum <= 0) return;

    const float u = getLayoutUnit();
    const float rowWidth = m_frame.size.width, rowHeight = m_frame.size.height;
    const int gap = static_cast<int>(u * 40);
    // With u = 1, a 1000 x 166 row of 4 has gaps of 40 and slots of (1000 - 200) / 4 = 200.
    // Pictures are 150 high, so also 150 wide, with inset 25: they start at 65, 305, 545 and 785.
    const int slotW = static_cast<int>((rowWidth - gap * (m_cellItemNum + 1)) / m_cellItemNum);
    const int itemH = static_cast<int>(rowHeight - 2 * u * 8);
    // The pictures are square: a row lower than its slots are wide (a single column, a low window)
    // holds pictures as wide as the row is high, each centred in its slot, so none is cut.
    const int itemW = std::min(slotW, itemH);
    const int inset = (slotW - itemW) / 2;
    for (int i = 0; i < m_cellItemNum && i < m_cellItemTotal; ++i) {
        UIViewZiHistory* picture = UIViewZiHistory::createWithFrame(Rect(
            gap + i * (gap + slotW) + inset, static_cast<int>((rowHeight - itemH) * 0.5f), itemW, itemH));
        picture->setAnchorPoint(Vec2(0, 0));
        addChild(picture);
        m_pictures->addObject(picture);
        const int k = i + m_cellItemNum * row;
        picture->setIndex(k);
        // A picture without a record stays in place unfilled. The test for k below 0 must precede
        // the cast, which would turn it into a huge index.
        if (records && k >= 0 && static_cast<size_t>(k) < records->count())
            picture->updateItem(records->at<PicInfo>(static_cast<size_t>(k)));
        picture->setDelegate(this);
    }
}

void UIViewCellZiHistory::viewZiHistoryDidClick(UIViewZiHistory* picture) {
    if (m_delegate && picture) m_delegate->viewCellZiHistoryDidClick(this, picture, picture->getIndex());
}

bool UIViewCellZiHistory::isLoading() const {
    for (Ref* picture : *m_pictures)
        if (static_cast<UIViewZiHistory*>(picture)->isPictureLoading()) return true;
    return false;
}
