#pragma once
// A row of page indicator dots, centred in its frame; one dot shows as selected.

#include "Classes/common/ViewProperties.h"
#include "engine/base/Array.h"
#include "engine/base/Types.h"
#include "engine/ui/Control.h"

class UIViewPageDotDelegate {
public:
    virtual ~UIViewPageDotDelegate() = default;
};

class UIViewPageDot : public engine::Control, public ViewProperties<UIViewPageDotDelegate> {
public:
    // At the frame's origin (cut to whole numbers) with its size; anchor (0, 0).
    static UIViewPageDot* createWithFrame(const engine::Rect& rect);
    bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    virtual int getPageNum() const { return m_pageNum; }
    virtual void setPageNum(int pageNum) { m_pageNum = pageNum; }

    // Builds the dots for the page count, once (later calls do nothing while dots exist).
    void updateItem();
    // Dot i shows selected, every other one unselected.
    void setSelItem(int index);
    engine::Array* getDots() const { return m_dots; }  // the dot sprites, in order

protected:
    UIViewPageDot() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
    // The dots only show; touches pass through to what is behind.
    bool onTouchBegan(engine::Touch*) override { return false; }

private:
    int m_pageNum = 0;
    engine::RefPtr<engine::Array> m_dots;
};
