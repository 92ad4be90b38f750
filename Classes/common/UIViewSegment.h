#pragma once
// A horizontal row of text tabs, one of them selected, that scrolls sideways when the tabs are
// together wider than the row. The first tab added is selected until the user taps another; a tap
// selects the tab (again, if it already was) and tells the delegate.

#include "Classes/common/SegmentItemInfo.h"
#include "Classes/common/UIViewSegmentItem.h"
#include "Classes/common/ViewProperties.h"
#include "engine/base/Array.h"
#include "engine/base/Types.h"
#include "engine/scene/Layer.h"

namespace engine {
class ScrollView;
}
class UIViewSegment;

class UIViewSegmentDelegate {
public:
    virtual ~UIViewSegmentDelegate() = default;
    virtual void viewSegmenDidClick(UIViewSegment* /*segment*/, UIViewSegmentItem* /*item*/) {}
};

class UIViewSegment : public engine::Layer,
                      public ViewProperties<UIViewSegmentDelegate>,
                      public UIViewSegmentItemDelegate {
public:
    // At the rectangle's origin with its size, both cut to whole numbers.
    static UIViewSegment* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    // Appends a tab titled with info's title, selects the first tab.
    void addItem(SegmentItemInfo* info);
    // Colours every title normalColor and tab `index` selectedColor; nothing for an invalid index.
    void selectItem(int index);
    void segmentItemDidClick(UIViewSegmentItem* item) override;

    engine::Array* getItems() const { return m_items; }  // UIViewSegmentItem, in the order added
    UIViewSegmentItem* getItem(int index) const;
    engine::ScrollView* getScrollView() const { return m_scrollView; }
    int getNextX() const { return m_nextX; }
    int getTabGap() const { return m_tabGap; }

    // Title colours; the owner sets them after creation.
    engine::Color3B normalColor = engine::Color3B::WHITE;
    engine::Color3B selectedColor = engine::Color3B::WHITE;

protected:
    UIViewSegment() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    int32_t m_nextX = 0;
    int32_t m_tabGap = 0;
    engine::RefPtr<engine::Array> m_items;
    engine::ScrollView* m_scrollView = nullptr;  // child
    engine::Layer* m_container = nullptr;        // the scroll view's content
};
