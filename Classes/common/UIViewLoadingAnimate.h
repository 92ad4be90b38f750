#pragma once
// A loading indicator: a 68-frame spinner (one turn in 2.8 s) over an optional dark backing and, in
// its failure look, a message and a retry button that tells the delegate. The view itself takes no
// touches; only the retry button does, and only while it shows.

#include <string>
#include <vector>

#include "Classes/common/ViewProperties.h"
#include "engine/base/Types.h"
#include "engine/ui/Control.h"

namespace engine {
class ControlButton;
class Label;
class Scale9Sprite;
class Sprite;
}  // namespace engine
class UIViewLoadingAnimate;

class UIViewLoadingAnimateDelegate {
public:
    virtual ~UIViewLoadingAnimateDelegate() = default;
    virtual void viewLoadingAnimateDidClickRetry(UIViewLoadingAnimate* /*view*/) {}
};

class UIViewLoadingAnimate : public engine::Control, public ViewProperties<UIViewLoadingAnimateDelegate> {
public:
    static constexpr int kFrameCount = 68;
    static constexpr float kCycleSeconds = 2.8f;

    // Anchored at its lower-left corner at the rectangle's origin, with its size (both cut to whole
    // numbers). Starts still: the backing shows, the spinner and the failure look are hidden.
    static UIViewLoadingAnimate* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    // Whether startAnimating shows the backing.
    void showBg(bool flag) { m_showBgFlag = flag; }
    bool getShowBgFlag() const { return m_showBgFlag; }
    // The loading look, spinning.
    void startAnimating();
    // Spins again when the spinner shows but stands still: a removal with clean-up stops its
    // actions, and a view put back while it still waits turns again.
    void resumeAnimating();
    // Stops the spinner; hides it and the backing.
    void stopAnimating();
    // The failure look (message and retry button, large backing) or the loading look.
    void showFail(bool flag);
    // The failure message, cut to the view's width less a margin in the app's text model.
    void updateFailText(const std::string& text);

    engine::Sprite* getAnimationSprite() const { return m_animationSprite; }
    engine::Scale9Sprite* getBackground() const { return m_background; }
    engine::Label* getFailLabel() const { return m_failLabel; }
    engine::ControlButton* getRetryButton() const { return m_retryButton; }
    const std::vector<std::string>& getFramePaths() const { return m_framePaths; }
    int getFontSize() const { return m_fontSize; }

protected:
    UIViewLoadingAnimate() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
    bool onTouchBegan(engine::Touch*) override { return false; }

private:
    void centreBackground(const engine::Size& size);

    engine::Sprite* m_animationSprite = nullptr;  // children
    std::vector<std::string> m_framePaths;
    engine::Scale9Sprite* m_background = nullptr;
    bool m_showBgFlag = false;
    int m_fontSize = 0;
    engine::Label* m_failLabel = nullptr;
    engine::ControlButton* m_retryButton = nullptr;
};
