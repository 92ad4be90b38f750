#pragma once
// One tab of a UIViewSegment: its title in the app's font over a transparent area. A tap (a touch
// that begins and ends inside the tab, where it shows, without becoming a drag) tells the delegate.
// The touch is not swallowed, so the row's scroll view behind still scrolls.

#include <string>

#include "Classes/common/SegmentItemInfo.h"
#include "Classes/common/ViewProperties.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Touch;
}  // namespace engine
class UIViewSegmentItem;

class UIViewSegmentItemDelegate {
public:
    virtual ~UIViewSegmentItemDelegate() = default;
    virtual void segmentItemDidClick(UIViewSegmentItem* /*item*/) {}
};

class UIViewSegmentItem : public engine::Layer, public ViewProperties<UIViewSegmentItemDelegate> {
public:
    // At the rectangle's origin with its size, both cut to whole numbers.
    static UIViewSegmentItem* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    virtual SegmentItemInfo* getInfo() const { return m_info; }
    virtual void setInfo(SegmentItemInfo* info) { m_info = info; }  // retained
    virtual engine::Label* getLabelTitle() const { return m_labelTitle; }
    virtual void setLabelTitle(engine::Label* label);  // retained

    // The title text.
    void updateItem(const std::string& text);
    // Moves and resizes the tab and its title.
    void updateFrame(const engine::Rect& rect);

    bool isPressed() const { return m_pressed; }

    void onEnter() override;

protected:
    UIViewSegmentItem() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    // Inside the tab and where the tab shows (inside its row's scroll view, on a shown branch).
    bool isTouchOnTab(engine::Touch* touch) const;

private:
    engine::RefPtr<SegmentItemInfo> m_info;
    engine::RefPtr<engine::Label> m_labelTitle;  // also a child
    bool m_pressed = false;
    bool m_moved = false;
    engine::Vec2 m_touchStart;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
