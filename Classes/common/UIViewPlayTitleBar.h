#pragma once
// A screen's top bar: a stretched background picture, a centred white title and a back button at the
// left that tells the delegate. The bar itself takes no touches; only its button does.

#include "engine/base/Types.h"
#include "engine/ui/Control.h"

namespace engine {
class ControlButton;
class Label;
class Sprite;
}  // namespace engine
class UIViewPlayTitleBar;

class UIViewPlayTitleBarDelegate {
public:
    virtual ~UIViewPlayTitleBarDelegate() = default;
    virtual void viewPlayTitleBarDidClickBack(UIViewPlayTitleBar* /*bar*/) {}
};

class UIViewPlayTitleBar : public engine::Control {
public:
    // Anchored at its lower-left corner at the rectangle's origin, with its size (both cut to whole
    // numbers).
    static UIViewPlayTitleBar* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    virtual UIViewPlayTitleBarDelegate* getDelegate() const { return m_delegate; }
    virtual void setDelegate(UIViewPlayTitleBarDelegate* delegate) { m_delegate = delegate; }  // not owned
    virtual int getIndex() const { return m_index; }
    virtual void setIndex(int index) { m_index = index; }
    virtual const engine::Rect& getFrame() const { return m_frame; }
    virtual void setFrame(const engine::Rect& frame) { m_frame = frame; }

    // Owners set the title's text directly.
    engine::Label* getTitleLabel() const { return m_titleLabel; }
    engine::Sprite* getBackground() const { return m_background; }
    engine::ControlButton* getBackButton() const { return m_backButton; }
    int getFontSize() const { return m_fontSize; }

protected:
    UIViewPlayTitleBar() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
    bool onTouchBegan(engine::Touch*) override { return false; }

private:
    UIViewPlayTitleBarDelegate* m_delegate = nullptr;
    int m_index = 0;
    engine::Rect m_frame;
    engine::Sprite* m_background = nullptr;  // children
    engine::Label* m_titleLabel = nullptr;
    engine::ControlButton* m_backButton = nullptr;
    int m_fontSize = 0;
};
