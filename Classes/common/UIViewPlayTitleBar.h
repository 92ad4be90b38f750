#pragma once
// A screen's top bar: a stretched background picture, a centred white title and a back button at the
// left that tells the delegate. The bar itself takes no touches; only its button does.

#include "Classes/common/ViewProperties.h"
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

class UIViewPlayTitleBar : public engine::Control, public ViewProperties<UIViewPlayTitleBarDelegate> {
public:
    // Anchored at its lower-left corner at the rectangle's origin, with its size (both cut to whole
    // numbers).
    static UIViewPlayTitleBar* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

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
    engine::Sprite* m_background = nullptr;  // children
    engine::Label* m_titleLabel = nullptr;
    engine::ControlButton* m_backButton = nullptr;
    int m_fontSize = 0;
};
