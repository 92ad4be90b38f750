#pragma once
// A push button: a title label over a scale-9 background, each chosen per state (normal,
// highlighted, disabled, selected; a state without its own falls back to normal). It highlights
// while the finger that pressed it is inside, and sends TOUCH_UP_INSIDE once when that finger lifts
// inside (TOUCH_UP_OUTSIDE otherwise). Its size: the preferred size when one is set, else the title
// plus margins; the title is centred. Zooms to 1.1 while pressed unless setZoomOnTouchDown(false).

#include <map>
#include <string>

#include "engine/base/Types.h"
#include "engine/ui/Control.h"

namespace engine {

class Label;
class Scale9Sprite;

class ControlButton : public Control {
public:
    static ControlButton* create();
    static ControlButton* create(Label* title, Scale9Sprite* background);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    static ControlButton* create(Scale9Sprite* background);
    bool initWithLabelAndBackgroundSprite(Label* title, Scale9Sprite* background);

    void setTitleForState(const std::string& title, ControlState state);
    std::string getTitleForState(ControlState state) const;
    void setTitleColorForState(const Color3B& color, ControlState state);
    Color3B getTitleColorForState(ControlState state) const;
    void setBackgroundSpriteForState(Scale9Sprite* sprite, ControlState state);
    Scale9Sprite* getBackgroundSpriteForState(ControlState state) const;
    Label* getTitleLabel() const { return m_titleLabel; }
    Scale9Sprite* getBackgroundSprite() const { return m_currentBackground; }  // the one shown now

    // A zero size goes back to fitting the background around the title.
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return m_preferredSize; }
    void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return m_adjustBackground; }
    void setMargins(int horizontal, int vertical);
    void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    bool getZoomOnTouchDown() const { return m_zoomOnTouchDown; }

    void setHighlighted(bool highlighted) override;
    void setEnabled(bool enabled) override;
    void setOpacity(uint8_t opacity) override;

    ~ControlButton() override;

protected:
    ControlButton() = default;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void needsLayout() override;

    Label* m_titleLabel = nullptr;  // retained; a child
    Scale9Sprite* m_currentBackground = nullptr;
    std::map<int, std::string> m_titles;
    std::map<int, Color3B> m_titleColors;
    std::map<int, Scale9Sprite*> m_backgrounds;  // retained; children while shown
    Size m_preferredSize;
    bool m_adjustBackground = true;
    int m_marginH = 24, m_marginV = 12;
    bool m_zoomOnTouchDown = true;
    bool m_pushed = false;
    bool m_inLayout = false;
};

}  // namespace engine
