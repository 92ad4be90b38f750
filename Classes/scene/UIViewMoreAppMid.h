#pragma once
// The app center's category bar: one tab per category on a sideways-scrolling segment row. When
// the categories arrive the first is reported chosen at once; a tap on a tab reports that one.
// The bar takes no touches itself; its tabs do.

#include "Classes/common/UIViewSegment.h"
#include "Classes/common/ViewProperties.h"
#include "engine/base/Array.h"
#include "engine/base/Types.h"
#include "engine/ui/Control.h"

class UIViewMoreAppMid;

class UIViewMoreAppMidDelegate {
public:
    virtual ~UIViewMoreAppMidDelegate() = default;
    virtual void viewMoreAppMidDidClick(UIViewMoreAppMid* /*bar*/, int /*index*/) {}
};

class UIViewMoreAppMid : public engine::Control,
                         public ViewProperties<UIViewMoreAppMidDelegate>,
                         public UIViewSegmentDelegate {
public:
    static const engine::Color3B kNormalColor;    // tab titles
    static const engine::Color3B kSelectedColor;  // the chosen tab's title

    // At the rectangle's origin (anchor (0, 0)) with its size, both cut to whole numbers.
    static UIViewMoreAppMid* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    void viewSegmenDidClick(UIViewSegment* segment, UIViewSegmentItem* item) override;

    // One tab per category (VideoInfo, by title), then category 0 is reported chosen.
    void parserSortListDidFinish(engine::Array* list);

    UIViewSegment* getSegment() const { return m_segment; }
    engine::Array* getCategories() const { return m_categories; }

protected:
    UIViewMoreAppMid() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
    bool onTouchBegan(engine::Touch*) override { return false; }

private:
    UIViewSegment* m_segment = nullptr;  // child
    engine::RefPtr<engine::Array> m_categories;
};
