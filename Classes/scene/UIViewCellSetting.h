#pragma once
// One row of the settings list: a dark strip with its title, cut to the row's width. The title
// turns green while a finger rests on it; a tap (no move event between touching and lifting
// inside the row) tells the delegate. `index` holds the entry's tag.

#include <string>

#include "Classes/common/ViewProperties.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Touch;
}  // namespace engine
class UIViewCellSetting;
class VideoInfo;

class UIViewCellSettingDelegate {
public:
    virtual ~UIViewCellSettingDelegate() = default;
    virtual void viewCellSettingDidClick(UIViewCellSetting* /*cell*/) {}
};

class UIViewCellSetting : public engine::Layer, public ViewProperties<UIViewCellSettingDelegate> {
public:
    static const engine::Color3B kPressedColor;

    // At the rectangle's origin with its size, both cut to whole numbers.
    static UIViewCellSetting* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    // Shows the entry's title.
    void updateItem(VideoInfo* entry);

    engine::Label* getTitleLabel() const { return m_titleLabel; }
    int getFontSize() const { return m_fontSize; }

    void onEnter() override;

protected:
    UIViewCellSetting() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

private:
    engine::Label* m_titleLabel = nullptr;  // child
    int m_fontSize = 0;
    bool m_moved = false;
    bool m_pressed = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
