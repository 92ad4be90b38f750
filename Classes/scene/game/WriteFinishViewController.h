#pragma once
// The writing sheet screen: the character's illustration and a saved writing side by side at equal
// width, under the title "练字薄", with buttons to the level grid (tag 0), to the writing records
// (tag 1) and to write the character again without the model (tag 2). Built for the character at
// game_level; updateItem shows a saved writing (the lesson's newest, or one from the records).
// When the lesson's save of the writing failed, the sheet says so where the writing would stand,
// and the app's alert tells why as the sheet appears.

#include <string>

#include "Classes/common/LayerEx.h"
#include "Classes/common/SharedAssets.h"
#include "engine/base/Types.h"

namespace engine {
class ControlButton;
class Label;
class Scene;
class Sprite;
}  // namespace engine
class PicInfo;

class WriteFinishViewController : public LayerEx {
public:
    static constexpr const char* kButtonSound = kButtonTapSound;
    enum Tag { kTagBack = 0, kTagHistory = 1, kTagRetry = 2 };

    static WriteFinishViewController* create();
    bool init() override;
    // A new scene holding a new sheet that shows `record` (may be null: no writing shown); the one
    // prepareScene made when it was made for the same record, character and window.
    static engine::Scene* scene(PicInfo* record);
    // Builds the scene that scene(record) will be asked for, ahead (the lesson's save of `record`
    // has just settled, the reward is still running): building a sheet costs a few milliseconds,
    // which the frame that shows it then need not spend. One is kept; forgetPreparedScene drops it.
    static void prepareScene(PicInfo* record);
    static void forgetPreparedScene();
    // Decodes the sheet's pictures on workers, into the texture cache, ahead of building a sheet
    // for the character at g_game_level (those already there are left).
    static void preparePictures();
    // Renders the sheet's title ahead: the costliest part of building a sheet, the same for every
    // sheet at one window size. Cheap once done for the window.
    static void prepareTitle();

    // Shows the display rectangle (DBZihistory::getDispRect) of record->ziHistory beside the
    // illustration; a picture that cannot be read leaves the writing empty.
    void updateItem(PicInfo* record);
    // The buttons' action, by tag.
    void onButton(int tag);
    void onEnter() override;

    static constexpr const char* kNotSavedTitle = "这次的字没有保存好……";
    // The alert's title: one short line (the box is half the window wide); the message says the rest.
    static constexpr const char* kNotSavedAlertTitle = "没有保存";
    // The notice where the writing would be, when its save failed (null otherwise).
    engine::Label* getNotSavedLabel() const { return m_notSavedLabel; }
    const std::string& getSaveFailure() const { return m_saveFailure; }

    engine::Sprite* getElementFrame() const { return m_elementFrame; }
    engine::Sprite* getElementPicture() const { return m_elementPicture; }
    engine::Sprite* getWritingSprite() const { return m_writingSprite; }
    engine::ControlButton* getButton(int tag) const { return tag >= 0 && tag < 3 ? m_buttons[tag] : nullptr; }
    engine::Label* getTitleLabel() const { return m_titleLabel; }
    int getMargin() const { return m_margin; }
    int getTopBarHeight() const { return m_topBarHeight; }

protected:
    WriteFinishViewController() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    engine::Sprite* m_elementFrame = nullptr;  // children
    engine::Sprite* m_elementPicture = nullptr;
    engine::Sprite* m_writingSprite = nullptr;
    engine::ControlButton* m_buttons[3] = {};
    engine::Label* m_titleLabel = nullptr;
    engine::Label* m_notSavedLabel = nullptr;
    std::string m_saveFailure;
    bool m_alertShown = false;
    int m_margin = 0;
    int m_topBarHeight = 0;
    // Portrait: the card on top, the writing under it, the buttons at the bottom, all centred.
    bool m_stacked = false;
};
