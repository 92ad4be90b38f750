#pragma once
// The stroke-order panel: covers the writing sheet with the current character's stroke-order
// chart and a close button. Built for one character; the lesson builds a new one per lesson. While
// shown it takes every touch that begins on it, so nothing is written on the sheet under the chart.

#include "Classes/common/SharedAssets.h"
#include "Classes/scene/game/LessonContext.h"
#include "engine/base/Types.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
class ControlButton;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class UIViewBiShun;

class UIViewBiShunDelegate {
public:
    virtual ~UIViewBiShunDelegate() = default;
};

class UIViewBiShun : public engine::Layer {
public:
    static constexpr const char* kSheetPicture = kWritingSheetPicture;
    static constexpr const char* kButtonSound = kButtonTapSound;

    // The panel of the character of the lesson `lesson` tells (none without one).
    static UIViewBiShun* createWithFrame(const engine::Rect& frame, const LessonContext* lesson);
    // Builds the content for that character.
    bool init() override;

    UIViewBiShunDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(UIViewBiShunDelegate* delegate) { m_delegate = delegate; }  // not owned
    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    const engine::Rect& getFrame() const { return m_frame; }
    void setFrame(const engine::Rect& frame) { m_frame = frame; }

    engine::Sprite* getStrokePicture() const { return m_strokePicture; }
    engine::ControlButton* getCloseButton() const { return m_btnClose; }
    // The close button's action: button sound, then the panel hides.
    void onClose();

    ~UIViewBiShun() override;

protected:
    UIViewBiShun() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    bool coversTouch(engine::Touch* touch) const;

    engine::Rect m_frame;
    PicInfo* m_word = nullptr;  // not owned; read at init
    int m_level = 0;
    UIViewBiShunDelegate* m_delegate = nullptr;
    int m_index = 0;
    engine::Sprite* m_strokePicture = nullptr;    // a child
    engine::ControlButton* m_btnClose = nullptr;  // a child
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
