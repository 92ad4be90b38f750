#pragma once
// The writing lesson, one character per level: the writing sheet on the right with the writing pad
// over it, the model and guide views over the window, the illustration on the left, a bar of
// buttons along the top and a row under the illustration. The child writes the character three
// times in the modes of kLessonOrder (trace the model, again, without the model; that writing is
// saved), each followed by the reward animation; then the writing sheet screen. kModeDemo is the
// demonstration. One instance per hub (MapLayer::getLessonView), rebuilt by every initWithLevel;
// the hub hosts it. It also owns the course loader. Takes no touches itself. Main thread only.
// The parent's settings apply from the lesson's building: strokes judged in their direction
// (strict_direction), and after hint_misses misses in a row at one stroke the pad shows it.

#include <memory>
#include <string>

#include "Classes/common/ScreenPreamble.h"
#include "Classes/common/SharedAssets.h"
#include "Classes/scene/game/GuankaParser.h"
#include "Classes/scene/game/LessonContext.h"
#include "Classes/scene/game/UIViewWordWrite.h"
#include "Classes/scene/game/UIViewWorld.h"
#include "Classes/scene/game/WordWriteMode.h"
#include "Classes/scene/game/WriteEndViewController.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class ControlButton;
class Sprite;
}  // namespace engine
class PicInfo;
class UIViewBiShun;

class UIViewXuehanzi : public engine::Layer,
                       public UIViewWordWriteDelegate,
                       public UIViewWorldDelegate,
                       public WriteEndViewControllerDelegate {
public:
    static constexpr const char* kButtonSound = kButtonTapSound;
    static constexpr const char* kBackgroundEffect = kScreenSparkles;
    static constexpr float kVoiceRepeatDelay = 1.2f;  // seconds until a pronunciation plays again
    // Seconds a new lesson ignores "previous" and "next" for: the second and third press of a
    // child's quick triple press belong to the first, which replaced the lesson. Bigger = more
    // presses are taken as one.
    static constexpr float kNavigationSettle = 0.3f;
    bool isNavigationSettled() const { return m_navigationSettled; }

    // The lesson view of the running app's hub (MapLayer::getLessonView), window-sized, made on
    // first use.
    static UIViewXuehanzi* sharedUIViewXuehanzi();

    // Builds the lesson for character `level` of the course (clamped into the course).
    void initWithLevel(int level) { initWithLevelQiaolumen(level); }
    void initWithLevelQiaolumen(int level);

    // The course (arrayWords): loaded on the first call; the number of characters.
    int parserGuanka() { return m_parser.parserGuanka(); }
    int getLevelOfKeyZi(const std::string& keyZi) const { return m_parser.getLevelOfKeyZi(keyZi); }
    std::string getThumbOfKeyZi(const std::string& keyZi) const { return m_parser.getThumbOfKeyZi(keyZi); }
    GuankaParser& getParser() { return m_parser; }

    // The banner's height is known: it is kept free under the bottom row.
    void adBannerDidReceiveAd(int width, int height);

    // Buttons, views and pad follow the mode; the lesson's context keeps it.
    void setMode(WordWriteMode mode);
    void setMode(int mode) { setMode(wordWriteModeOf(mode)); }  // a mode's number, as stored
    void layoutSubView();
    // Saves the writing now on the pad (kModeWithoutModel): picture and record (see SaveWordToPic.h).
    void saveWordToPic(int x, int y, int w, int h);

    // Writing flow.
    void viewWordWriteDidTouch(UIViewWordWrite* pad, engine::Array* points, bool ended) override;
    void viewWordWriteDemoDidEnd(UIViewWordWrite* pad) override;
    void viewWordWriteFail(UIViewWorld* view) override;
    void viewWordWriteFinish(UIViewWorld* view) override;
    void viewWordWriteLastBihuaOk(UIViewWorld* view) override;
    void WriteEndViewControllerDidAnimateEnd(WriteEndViewController* panel) override;

    // Button actions (also what a tap on each button does).
    void onBack();
    void onZi();
    void onPre();
    void onNext();
    void onMode(WordWriteMode mode);
    void onVoice(int voice);  // a Voice
    void onDemo();
    void onStrokeOrder();
    void onBackKey();

    PicInfo* getWord() const { return m_word; }
    // The lesson being shown (course, level, mode, where the picture stands); null before the
    // first lesson. Its views and pad share it.
    const std::shared_ptr<LessonContext>& getLessonContext() const { return m_context; }
    // The mode being written (kModeTrace before the first lesson).
    WordWriteMode getMode() const { return m_context ? m_context->mode : kModeTrace; }
    engine::Sprite* getSheet() const { return m_sheet; }
    engine::Rect getSheetRect() const;  // truncated position and size in the window
    UIViewWorld* getModelView() const { return m_modelView; }
    UIViewWorld* getGuideView() const { return m_guideView; }
    UIViewWordWrite* getPad() const { return m_pad; }
    UIViewBiShun* getStrokeOrderPanel() const { return m_strokeOrderPanel; }
    engine::Sprite* getElementFrame() const { return m_elementFrame; }
    engine::Sprite* getElementPicture() const { return m_elementPicture; }
    enum Voice { kVoiceMandarin = 0, kVoiceCantonese = 1 };
    int getVoice() const { return m_voice; }
    int getTopBarHeight() const { return m_topBarHeight; }
    int getLastAdHeight() const { return m_lastAdHeight; }

    enum Button {
        kBtnBack,
        kBtnZi,
        kBtnPre,
        kBtnNext,
        kBtnMode1,
        kBtnMode2,
        kBtnMode3,
        kBtnPth,
        kBtnCanton,
        kBtnDemo,
        kBtnStrokeOrder,
        kButtonCount
    };
    engine::ControlButton* getButton(Button which) const { return m_buttons[which]; }

    // Leaving the stage closes the lesson: its character's strokes go (they are built again when
    // it is next opened).
    void onExit() override;
    ~UIViewXuehanzi() override;

protected:
    UIViewXuehanzi() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
    bool init() override;

private:
    // A row overfilled by its formula keeps at least this share of its size.
    static constexpr float kSmallestRowShare = 0.3f;

    // The steps of a lesson's building, in their order.
    void clearLesson();
    void addBackKeyListener();
    bool chooseWord(int level);  // false when the course is empty
    void addBackground();
    void addSheet();
    void addWritingViews(const engine::Rect& sheetRect);
    void addIllustration();
    void buildButtons();
    void recordProgress();
    // Gives `count` buttons from `first` on the scale `scale` and, when the row is then taller
    // than maxHeight or wider than maxWidth (less `gap` around each button), scales it down.
    void fitRow(int first, int count, float scale, int maxHeight, int maxWidth, int gap);
    // Portrait: the top bar, the picture card and the other buttons above a sheet as wide as the
    // window.
    void layoutPortrait();
    // The sheet, the stroke-order panel and the pad at the sheet's corner, the pad writing over it.
    void placeSheetAndPad(const engine::Rect& sheet);
    void fitPictureToFrame();
    // The scale that makes a button's shorter side a finger's target on the device.
    static float smallestScale(engine::Node* button);
    // Marks the button of `mode` with its "_3" pictures, the other mode buttons with "_2".
    void showModeButtons(WordWriteMode mode);
    void playVoice(int voice);
    void showWritingSheet();
    void playButtonSound();

    GuankaParser m_parser;
    std::shared_ptr<LessonContext> m_context;
    engine::RefPtr<PicInfo> m_word;
    // Children, rebuilt by every lesson.
    engine::Sprite* m_background = nullptr;
    engine::Sprite* m_sheet = nullptr;
    UIViewBiShun* m_strokeOrderPanel = nullptr;
    UIViewWorld* m_modelView = nullptr;
    UIViewWorld* m_guideView = nullptr;
    UIViewWordWrite* m_pad = nullptr;
    engine::Sprite* m_elementFrame = nullptr;
    engine::Sprite* m_elementPicture = nullptr;
    engine::ControlButton* m_buttons[kButtonCount] = {};
    int m_sheetMargin = 0;
    int m_topBarHeight = 0;
    int m_lastAdHeight = 0;
    int m_voice = kVoiceMandarin;
    bool m_navigationSettled = true;
    int m_misses = 0;  // rejected attempts at the current stroke in a row
    // Counts lessons built, so that a save finishing after its lesson was left opens no sheet.
    unsigned m_lessonNumber = 0;
    bool m_savePending = false;     // this lesson's writing is still being saved
    bool m_sheetAfterSave = false;  // the last writing's reward ended before its save did
    std::unique_ptr<WriteEndPictures> m_rewardPictures;  // loaded ahead while the lesson shows
    engine::RefPtr<engine::EventListenerKeyboard> m_keyListener;
};
