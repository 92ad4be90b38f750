#pragma once
// A row of page indicator dots, centred in its frame; one dot shows as selected.

#include "engine/base/Array.h"
#include "engine/base/Types.h"
#include "engine/ui/Control.h"

class UIViewPageDotDelegate {
public:
    virtual ~UIViewPageDotDelegate() = default;
};

class UIViewPageDot : public engine::Control {
public:
    // At the frame's origin (cut to whole numbers) with its size; anchor (0, 0).
    static UIViewPageDot* createWithFrame(const engine::Rect& rect);
    bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    virtual UIViewPageDotDelegate* getDelegate() const { return m_delegate; }
    virtual void setDelegate(UIViewPageDotDelegate* delegate) { m_delegate = delegate; }  // not owned
    virtual int getIndex() const { return m_index; }
    virtual void setIndex(int index) { m_index = index; }
    virtual int getPageNum() const { return m_pageNum; }
    virtual void setPageNum(int pageNum) { m_pageNum = pageNum; }
    virtual const engine::Rect& getFrame() const { return m_frame; }
    virtual void setFrame(const engine::Rect& frame) { m_frame = frame; }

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
    UIViewPageDotDelegate* m_delegate = nullptr;
    int m_index = 0;
    int m_pageNum = 0;
    engine::Rect m_frame;
    engine::RefPtr<engine::Array> m_dots;
};
