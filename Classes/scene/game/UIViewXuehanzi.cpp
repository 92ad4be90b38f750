#include "Classes/scene/game/UIViewXuehanzi.h"

#include <algorithm>

#include "Classes/GameKeys.h"
#include "Classes/GameState.h"
#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/NodeUtil.h"
#include "Classes/common/ScreenPreamble.h"
#include "Classes/common/SharedAssets.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/ViewTouch.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/MapLayer.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/UIViewBiShun.h"
#include "Classes/scene/game/WriteFinishViewController.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

namespace {

// Lessons built in this process; a save tells by it whether its lesson is still the one shown.
unsigned s_lessonsBuilt = 0;

constexpr const char* kVoiceTimer = "voice_repeat";
constexpr const char* kNavigationTimer = "navigation_settle";
constexpr const char* kElementFrame = "data/qiaolumen/common/letter_image_bg.png";
constexpr const char* kBtnBg = "data/qiaolumen/common/btn_bg.png";
constexpr const char* kBtnBgPressed = "data/qiaolumen/common/btn_bg_d.png";
// Above the sheet, pad and views, which are added without a z-order of their own. The stroke order
// panel at 30000 covers the buttons as well where they overlap.
constexpr int kButtonZ = 20000;
constexpr int kStrokeOrderZ = 30000;
const Color3B kTitleColor(255, 255, 255);
const Color3B kTitlePressedColor(39, 203, 148);

using Lesson = UIViewXuehanzi;

// The mode buttons of the top bar, left to right, and the mode each one starts. Their pictures are
// "btn_number_<picture>_3" for the current mode's button and "_2" for the others; the second
// button's pressed picture stays "_2" even while its mode is current.
struct ModeButton {
    Lesson::Button button;
    WordWriteMode mode;
    int picture;
    bool pressedMarksCurrent;
};
constexpr ModeButton kModeButtons[] = {
    {Lesson::kBtnMode1, kModeTrace, 1, true},
    {Lesson::kBtnMode2, kModeTraceAgain, 2, false},
    {Lesson::kBtnMode3, kModeWithoutModel, 3, true},
};

// Looks the mode up in kModeButtons, since the mode numbers do not follow the button order:
// kBtnMode2 gives kModeTraceAgain (2) and kBtnMode3 gives kModeWithoutModel (1). A button missing
// from the table falls back to kModeTrace.
constexpr WordWriteMode modeOfButton(Lesson::Button button) {
    for (const ModeButton& b : kModeButtons)
        if (b.button == button) return b.mode;
    return kModeTrace;
}

// One row of the button table. The action is a plain function pointer, so its lambda cannot
// capture anything and gets the lesson as its argument.
struct LessonButton {
    const char* normal;
    const char* pressed;
    const char* title;
    bool fixedFont;     // font size 120 instead of the standard size
    bool heightScaled;  // scale s (window height / 1536) instead of window width / 2048
    void (*action)(Lesson& lesson);
};

// Every button of the lesson, in the order of Lesson::Button, which is also the order they are made in.
const LessonButton kButtons[Lesson::kButtonCount] = {
    {kBackButtonPicture, kBackButtonPressedPicture, " ", false, true,
     [](Lesson& lesson) { lesson.onBack(); }},
    {kBtnBg, kBtnBgPressed, "字", true, true, [](Lesson& lesson) { lesson.onZi(); }},
    {"data/qiaolumen/common/preBtn@2x~ipad.png", "data/qiaolumen/common/preBtn_d@2x~ipad.png", " ", false,
     true, [](Lesson& lesson) { lesson.onPre(); }},
    {"data/qiaolumen/common/nextBtn@2x~ipad.png", "data/qiaolumen/common/nextBtn_d@2x~ipad.png", " ", false,
     true, [](Lesson& lesson) { lesson.onNext(); }},
    {"data/qiaolumen/common/btn_number_1_2@2x~ipad.png", "data/qiaolumen/common/btn_number_1_3@2x~ipad.png",
     " ", false, false, [](Lesson& lesson) { lesson.onMode(modeOfButton(Lesson::kBtnMode1)); }},
    {"data/qiaolumen/common/btn_number_2_2@2x~ipad.png", "data/qiaolumen/common/btn_number_2_3@2x~ipad.png",
     " ", false, false, [](Lesson& lesson) { lesson.onMode(modeOfButton(Lesson::kBtnMode2)); }},
    {"data/qiaolumen/common/btn_number_3_2@2x~ipad.png", "data/qiaolumen/common/btn_number_3_3@2x~ipad.png",
     " ", false, false, [](Lesson& lesson) { lesson.onMode(modeOfButton(Lesson::kBtnMode3)); }},
    {kBtnBg, kBtnBgPressed, "普", true, false,
     [](Lesson& lesson) { lesson.onVoice(Lesson::kVoiceMandarin); }},
    {kBtnBg, kBtnBgPressed, "粤", true, false,
     [](Lesson& lesson) { lesson.onVoice(Lesson::kVoiceCantonese); }},
    {kBtnBg, kBtnBgPressed, "演", true, false, [](Lesson& lesson) { lesson.onDemo(); }},
    {"data/qiaolumen/common/practiceBtn-03@2x~ipad.png",
     "data/qiaolumen/common/practiceBtn-03-s2@2x~ipad.png", " ", false, false,
     [](Lesson& lesson) { lesson.onStrokeOrder(); }},
};

Size winSize() {
    return Director::getInstance()->getWinSize();
}

// On-screen size of a node, each side truncated.
int onScreenWidth(Node* node) {
    // The bounding box includes the node's own scale, which its content size would not. A null
    // node counts as 0.
    return node ? int(node->getBoundingBox().size.width) : 0;
}
int onScreenHeight(Node* node) {
    return node ? int(node->getBoundingBox().size.height) : 0;
}

}  // namespace

UIViewXuehanzi* UIViewXuehanzi::sharedUIViewXuehanzi() {
    return MapLayer::sharedMapLayer()->getLessonView();
}

// Sets only the frame of the layer; the contents come with initWithLevel. Anchor and position at
// zero let the children be placed in window coordinates, as long as the parent stands at the
// origin too.
bool UIViewXuehanzi::init() {
    if (!Layer::init()) return false;
    const Size win = winSize();
    setContentSize(win);
    setAnchorPoint(Vec2(0, 0));
    setPosition(Vec2(0, 0));
    return true;
}

void UIViewXuehanzi::onExit() {
    Layer::onExit();
    // Built again (in well under a millisecond) when the character is next opened; the views that
    // are still up hold what they show.
    if (m_word) m_word->dropStrokes();
}

UIViewXuehanzi::~UIViewXuehanzi() {
    if (m_word) m_word->dropStrokes();
}

Rect UIViewXuehanzi::getSheetRect() const {
    if (!m_sheet) return Rect();
    const Size win = winSize();
    const int w = onScreenWidth(m_sheet), h = onScreenHeight(m_sheet);
    if (isPortrait()) {
        // Under the picture card and the buttons, centred, above the banner.
        const int m = int(getLayoutUnit() * 20);
        return Rect(int((win.width - w) * 0.5f), std::max(m, gameState().adHeight), w, h);
    }
    // Centred in the height, but never under the top bar (a short, wide window whose buttons are
    // kept large enough for a finger).
    int y = int((win.height - h) * 0.5f);
    if (m_topBarHeight > 0) y = std::max(0, std::min(y, int(win.height) - m_topBarHeight - h));
    return Rect(int(win.width - w - m_sheetMargin), y, w, h);
}

void UIViewXuehanzi::playButtonSound() {
    AudioEngine::getInstance()->playEffect(kButtonSound);
}

void UIViewXuehanzi::initWithLevelQiaolumen(int level) {
    clearLesson();
    setContentSize(winSize());
    addBackKeyListener();
    // A new context for every lesson: views of the last one that are still alive keep theirs.
    m_context = std::make_shared<LessonContext>();
    m_context->course = gameState().arrayWords;
    if (!chooseWord(level)) return;
    addBackground();
    addSheet();
    const Rect sheetRect = getSheetRect();
    m_strokeOrderPanel = UIViewBiShun::createWithFrame(sheetRect, m_context.get());
    m_strokeOrderPanel->setVisible(false);
    addChild(m_strokeOrderPanel, kStrokeOrderZ);
    addWritingViews(sheetRect);
    addIllustration();
    buildButtons();
    recordProgress();
    AudioEngine::getInstance()->playEffect(m_word->sound);
    setMode(kModeTrace);
    layoutSubView();
    m_navigationSettled = false;
    scheduleOnce([this](float) { m_navigationSettled = true; }, kNavigationSettle, kNavigationTimer);
}

void UIViewXuehanzi::clearLesson() {
    // What the previous lesson put here goes, with its timers and actions.
    removeAllChildrenWithCleanup(true);
    unscheduleAllCallbacks();
    // These are plain pointers to the children just removed and own nothing. The null checks in
    // setMode, layoutSubView and the touch handlers rely on their being reset here.
    m_background = m_sheet = m_elementFrame = m_elementPicture = nullptr;
    m_strokeOrderPanel = nullptr;
    m_modelView = m_guideView = nullptr;
    m_pad = nullptr;
    std::fill(std::begin(m_buttons), std::end(m_buttons), nullptr);
    // The number comes from a counter for the whole process, not for the view. If a view is
    // dropped after lesson 3, the next view starts with lesson 4, so a save begun on the old view
    // cannot match it.
    m_lessonNumber = ++s_lessonsBuilt;
    // A save still running for the previous lesson carries the old number and will not touch these
    // flags, so they are reset here.
    m_savePending = false;
    m_sheetAfterSave = false;
}

void UIViewXuehanzi::addBackKeyListener() {
    // The listener is created once and kept across lessons; each lesson only hands it to
    // listenOnStage again.
    if (!m_keyListener) {
        m_keyListener = EventListenerKeyboard::create();
        m_keyListener->onKeyPressed = [this](KeyCode key) {
            if (key == KeyCode::Back || key == KeyCode::Escape) onBackKey();
        };
    }
    listenOnStage(this, m_keyListener.get());
}

bool UIViewXuehanzi::chooseWord(int level) {
    const int count = gameState().arrayWords ? int(gameState().arrayWords->count()) : 0;
    if (count == 0) {
        log("UIViewXuehanzi: the course is empty, no lesson for level %d", level);
        m_word = nullptr;
        return false;
    }
    if (level < 0 || level >= count) {
        log("UIViewXuehanzi: level %d is not in the course of %d characters", level, count);
        level = std::clamp(level, 0, count - 1);
    }
    gameState().game_level = gameState().game_ok_level = level;
    m_context->level = level;
    PicInfo* word = m_context->word();
    if (m_word && m_word.get() != word) m_word->dropStrokes();  // the last character's lesson closed
    m_word = word;
    if (m_word) m_word->getStrokes();  // the course builds a character's strokes on first use
    if (!m_rewardPictures) m_rewardPictures = std::make_unique<WriteEndPictures>();
    return true;
}

void UIViewXuehanzi::addBackground() {
    m_background = addCoverBackground(this, kScreenBackground);
    addCentredSparkles(this, kBackgroundEffect);
}

void UIViewXuehanzi::addSheet() {
    const float s = getArtworkScale();
    m_sheet = Sprite::create(kWritingSheetPicture);
    m_sheet->setScale(s);
    m_sheet->setAnchorPoint(Vec2(0, 0));
    addChild(m_sheet);
    m_sheetMargin = int(s * 72);
}

void UIViewXuehanzi::addWritingViews(const Rect& sheetRect) {
    const Size win = winSize();
    const Rect whole(0, 0, win.width, win.height);
    m_modelView = UIViewWorld::createWithFrame(whole, UIViewWorld::kModel, m_context);
    m_pad = UIViewWordWrite::createWithFrame(sheetRect, m_context);
    // A course without a brush width keeps the pad's own default rather than drawing nothing.
    if (m_parser.getBrushWidth() > 0) m_pad->setLineWidth(m_parser.getBrushWidth());
    m_pad->setWriteRect(Rect(0, 0, sheetRect.size.width, sheetRect.size.height));
    m_guideView = UIViewWorld::createWithFrame(whole, UIViewWorld::kGuide, m_context);
    // In this order: the pad's ink over the model, the guide's markers over the ink.
    for (Node* node :
         {static_cast<Node*>(m_modelView), static_cast<Node*>(m_pad), static_cast<Node*>(m_guideView)}) {
        node->setAnchorPoint(Vec2(0, 0));
        addChild(node);
    }
    m_modelView->setDelegate(this);
    m_pad->setDelegate(this);
    m_guideView->setDelegate(this);
    m_guideView->setStrictDirection(gameState().strict_direction);
    m_misses = 0;
}

void UIViewXuehanzi::addIllustration() {
    m_elementFrame = Sprite::create(kElementFrame);
    m_elementFrame->setScale(getLayoutUnit());
    m_elementFrame->setAnchorPoint(Vec2(0, 0));
    addChild(m_elementFrame);
    m_elementPicture = Sprite::create(m_word->picElement);
    fitPictureToFrame();
    m_elementPicture->setAnchorPoint(Vec2(0, 0));
    addChild(m_elementPicture);
}

void UIViewXuehanzi::fitPictureToFrame() {
    const float pictureWidth = m_elementPicture->getContentSize().width;
    if (pictureWidth > 0)
        m_elementPicture->setScale(m_elementFrame->getBoundingBox().size.width / pictureWidth);
}

void UIViewXuehanzi::placeSheetAndPad(const Rect& sheet) {
    const int sx = int(sheet.origin.x), sy = int(sheet.origin.y);
    m_sheet->setPosition(Vec2(sx, sy));
    m_strokeOrderPanel->setPosition(Vec2(sx, sy));
    m_pad->setPosition(Vec2(sx, sy));
    m_pad->setWriteRect(Rect(0, 0, sheet.size.width, sheet.size.height));
    m_pad->setPadX(sx);
    m_pad->setPadY(sy);
}

void UIViewXuehanzi::layoutPortrait() {
    const Size win = winSize();
    const int W = int(win.width), H = int(win.height);
    const float u = getLayoutUnit();
    const int m = int(u * 20);
    m_lastAdHeight = gameState().adHeight;

    // The sheet and pad at the bottom, as wide as the window allows.
    const Rect sheet = getSheetRect();
    const int sx = int(sheet.origin.x), sy = int(sheet.origin.y);
    placeSheetAndPad(sheet);
    // The stroke data's height is centred on the sheet, as in landscape it is on the window.
    const int dataY = int(sy + (sheet.size.height - getArtworkHeight()) * 0.5f);
    for (UIViewWorld* view : {m_modelView, m_guideView}) {
        view->setPosition(Vec2(0, 0));
        view->setOffsetX(sx);
        view->setOffsetY(sy);
        view->placeLetter(sx, dataY);
    }

    // Top bar: back at the left, 字 in the middle between previous and next.
    const int T = m_topBarHeight;
    auto barY = [&](Node* button) { return float((H - T) + (T - onScreenHeight(button)) / 2); };
    ControlButton* back = m_buttons[kBtnBack];
    ControlButton* zi = m_buttons[kBtnZi];
    ControlButton* pre = m_buttons[kBtnPre];
    ControlButton* next = m_buttons[kBtnNext];
    back->setPosition(Vec2(m, barY(back)));
    zi->setPosition(Vec2(int((W - onScreenWidth(zi)) * 0.5f), barY(zi)));
    pre->setPosition(Vec2(zi->getPositionX() - onScreenWidth(pre) - m, barY(pre)));
    next->setPosition(Vec2(zi->getPositionX() + onScreenWidth(zi) + m, barY(next)));

    // Between the bar and the sheet: the picture card at the left, the other buttons in a grid
    // beside it.
    const int bandBottom = int(sy + sheet.size.height) + m;
    const int bandTop = H - T - m;
    const int bandH = std::max(0, bandTop - bandBottom);
    const int card = std::max(1, std::min(bandH, int(W * 0.45f)));
    const float frameSide = m_elementFrame->getContentSize().width;
    if (frameSide > 0) m_elementFrame->setScale(card / frameSide);
    fitPictureToFrame();
    const Vec2 cardPos(m, bandBottom + int((bandH - onScreenHeight(m_elementFrame)) * 0.5f));
    m_elementFrame->setPosition(cardPos);
    m_elementPicture->setPosition(cardPos);

    const int first = kBtnMode1, count = kButtonCount - kBtnMode1;
    const int areaX = m + card + m, areaW = W - m - areaX;
    float widest = 0, tallest = 0;
    for (int i = first; i < first + count; ++i) {
        m_buttons[i]->setScale(std::max(u, smallestScale(m_buttons[i])));
        widest = std::max(widest, m_buttons[i]->getBoundingBox().size.width);
        tallest = std::max(tallest, m_buttons[i]->getBoundingBox().size.height);
    }
    // The column count that lets the buttons stay largest.
    int columns = count;
    float bestFit = 0;
    for (int c = 1; c <= count; ++c) {
        const int rows = (count + c - 1) / c;
        const float fit = std::min(
            {1.0f, (areaW - (c - 1) * m) / (c * widest), (bandH - (rows - 1) * m) / (rows * tallest)});
        if (fit > bestFit + 1e-3f) {
            bestFit = fit;
            columns = c;
        }
    }
    if (bestFit < 1)
        for (int i = first; i < first + count; ++i) {
            const float scale = m_buttons[i]->getScale();
            m_buttons[i]->setScale(std::max(scale * bestFit, smallestScale(m_buttons[i])));
        }
    const int rows = (count + columns - 1) / columns;
    const float cellW = std::min(widest, widest * bestFit), cellH = std::min(tallest, tallest * bestFit);
    const float gapX = columns > 1 ? std::min<float>(2 * m, (areaW - columns * cellW) / (columns - 1)) : 0;
    const float gridW = columns * cellW + (columns - 1) * gapX, gridH = rows * cellH + (rows - 1) * m;
    const float x0 = areaX + std::max(0.0f, (areaW - gridW) * 0.5f);
    const float y0 = bandBottom + std::max(0.0f, (bandH - gridH) * 0.5f);
    for (int i = 0; i < count; ++i) {
        ControlButton* button = m_buttons[first + i];
        const int col = i % columns, row = i / columns;
        const Size box = button->getBoundingBox().size;
        button->setPosition(
            Vec2(int(x0 + col * (cellW + gapX) + (cellW - box.width) * 0.5f),
                 int(y0 + gridH - (row + 1) * cellH - row * m + (cellH - box.height) * 0.5f)));
    }
}

void UIViewXuehanzi::recordProgress() {
    // Opening a character records it as the game's progress, also below what was stored.
    gameState().game_ok_level = gameState().game_level;
    if (gameState().place_level >= 0 && gameState().place_level < kGameCount) {
        UserDefault::getInstance()->setIntegerForKey(keyGuanka(gameState().place_level).c_str(),
                                                     gameState().game_ok_level);
        gameState().arrayGameOkLevel[gameState().place_level] = gameState().game_ok_level;
    }
}

void UIViewXuehanzi::buildButtons() {
    const Size win = winSize();
    const float s = win.height / 1536;
    const float u = getLayoutUnit();
    const bool portrait = isPortrait();
    const int standardFont = evenFloor(u * 120);
    for (int i = 0; i < kButtonCount; ++i) {
        const LessonButton& entry = kButtons[i];
        Control::Handler handler = [this, action = entry.action](Ref*, ControlEvent) { action(*this); };
        ControlButton* button = createBtnNotScale(entry.normal, entry.pressed, entry.title, kAppFont,
                                                  entry.fixedFont ? 120 : standardFont, std::move(handler),
                                                  kTitleColor, kTitlePressedColor);
        // In portrait every button takes u (s follows the sheet there); never below a finger's size.
        button->setScale(std::max(portrait ? u : (entry.heightScaled ? s : u), smallestScale(button)));
        button->setAnchorPoint(Vec2(0, 0));
        addChild(button, kButtonZ);
        m_buttons[i] = button;
        if (i == kBtnBack) m_topBarHeight = onScreenHeight(button) + 2 * int(s * 4);
    }
}

float UIViewXuehanzi::smallestScale(Node* button) {
    const Size size = button ? button->getContentSize() : Size();
    const float shortest = std::min(size.width, size.height);
    return shortest > 0 ? minimumTargetSize() / shortest : 0.0f;
}

void UIViewXuehanzi::layoutSubView() {
    if (!m_sheet) return;
    if (isPortrait()) {
        layoutPortrait();
        return;
    }
    const Size win = winSize();
    const float s = win.height / 1536;
    const int W = int(win.width), H = int(win.height);
    const int m = int(getLayoutUnit() * 20);
    m_lastAdHeight = gameState().adHeight;

    const Rect sheet = getSheetRect();
    const int sx = int(sheet.origin.x), sy = int(sheet.origin.y);
    placeSheetAndPad(sheet);
    // The model character stands centred in the height with the sheet; a sheet kept below the top
    // bar takes it along.
    const int centredY = int((win.height - sheet.size.height) * 0.5f);
    for (UIViewWorld* view : {m_modelView, m_guideView}) {
        view->setPosition(Vec2(0, 0));
        view->setOffsetX(sx);
        view->setOffsetY(sy);
        if (sy != centredY)
            view->placeLetter(m_context->wordOffsetx,
                              int((win.height - getArtworkScale() * 1536) * 0.5f) + sy - centredY);
    }

    // The picture card leaves room under it for the row of buttons (a short window shrinks it).
    {
        const int bottom = std::max(sy, gameState().adHeight);
        const int rowH =
            int(std::max(m_buttons[kBtnPth]->getContentSize().height * getLayoutUnit(), minimumTargetSize()));
        const int room = int(sy + sheet.size.height) - bottom - rowH - 2 * m;
        const float frameSide = m_elementFrame->getContentSize().height;
        m_elementFrame->setScale(getLayoutUnit());
        fitPictureToFrame();
        if (frameSide > 0 && frameSide * getLayoutUnit() > room && room > 0) {
            m_elementFrame->setScale(room / frameSide);
            fitPictureToFrame();
        }
    }
    const int frameW = onScreenWidth(m_elementFrame), frameH = onScreenHeight(m_elementFrame);
    const Vec2 framePos(int((sx - frameW) * 0.5f), int(sy + sheet.size.height - frameH));
    m_elementFrame->setPosition(framePos);
    m_elementPicture->setPosition(framePos);

    // Top bar: back at the left, 字 in the middle between previous and next, the mode buttons
    // spread between back and previous.
    const int T = m_topBarHeight;
    auto barY = [&](Node* button) { return float((H - T) + (T - onScreenHeight(button)) / 2); };
    ControlButton* back = m_buttons[kBtnBack];
    ControlButton* zi = m_buttons[kBtnZi];
    ControlButton* pre = m_buttons[kBtnPre];
    ControlButton* next = m_buttons[kBtnNext];
    back->setPosition(Vec2(m, H - onScreenHeight(back) - int(s * 4)));
    zi->setPosition(Vec2((W - onScreenWidth(zi)) * 0.5f, barY(zi)));
    pre->setPosition(Vec2(zi->getPositionX() - onScreenWidth(pre) - m, barY(pre)));
    next->setPosition(Vec2(zi->getPositionX() + onScreenWidth(zi) + m, barY(next)));
    const float u = getLayoutUnit();
    const float backRight = back->getPositionX() + onScreenWidth(back);
    // Scaled by width but standing in a bar sized by height, the mode buttons outgrow the bar on
    // wide windows (16:9): there they shrink to the back button's height.
    fitRow(kBtnMode1, 3, u, onScreenHeight(back), int(pre->getPositionX() - backRight), m);
    const int modeW = onScreenWidth(m_buttons[kBtnMode1]);
    const int gap = int((pre->getPositionX() - backRight - 3 * modeW) * 0.25f);
    const float modeY = barY(m_buttons[kBtnMode1]);
    for (int i = 0; i < 3; ++i)
        m_buttons[kBtnMode1 + i]->setPosition(Vec2(backRight + gap + i * (modeW + gap), modeY));

    // Bottom row under the illustration, above the banner.
    const int bottom = std::max(sy, gameState().adHeight);
    fitRow(kBtnPth, 4, u, int(m_elementFrame->getPositionY()) - bottom, sx, m);
    ControlButton* pth = m_buttons[kBtnPth];
    const int rowW = onScreenWidth(pth), rowH = onScreenHeight(pth);
    const int gap4 = int((sx - 4 * rowW) / 5);
    const float rowY = bottom + int((m_elementFrame->getPositionY() - bottom - rowH) * 0.5f);
    for (int i = 0; i < 4; ++i) m_buttons[kBtnPth + i]->setPosition(Vec2((i + 1) * gap4 + i * rowW, rowY));
}

void UIViewXuehanzi::fitRow(int first, int count, float scale, int maxHeight, int maxWidth, int gap) {
    for (int i = first; i < first + count; ++i) m_buttons[i]->setScale(scale);
    const Size box = m_buttons[first]->getBoundingBox().size;
    const float w = box.width, h = box.height;
    if (w <= 0 || h <= 0) return;
    float fit = 1;
    if (h > maxHeight) fit = std::min(fit, maxHeight / h);
    // Too wide: a gap is kept between the buttons and at both ends.
    if (count * w > maxWidth) fit = std::min(fit, (maxWidth - (count + 1) * gap) / (count * w));
    // Never so small that a finger cannot find it.
    fit = std::max({fit, kSmallestRowShare, scale > 0 ? smallestScale(m_buttons[first]) / scale : 0.0f});
    if (fit < 1)
        for (int i = first; i < first + count; ++i) m_buttons[i]->setScale(scale * fit);
}

void UIViewXuehanzi::adBannerDidReceiveAd(int /*width*/, int height) {
    gameState().adHeight = height;
    if (height != m_lastAdHeight) {
        m_lastAdHeight = height;
        layoutSubView();
    }
}

void UIViewXuehanzi::showModeButtons(WordWriteMode mode) {
    for (const ModeButton& modeButton : kModeButtons) {
        ControlButton* button = m_buttons[modeButton.button];
        if (!button) continue;
        const bool current = modeButton.mode == mode;
        // For kModeTraceAgain the second button shows "_3" normally and "_2" when pressed, and the
        // other two show "_2" in both states. This also replaces the "_3" pressed pictures the
        // buttons were built with.
        const char* normal = current ? "_3" : "_2";
        const char* pressed = current && modeButton.pressedMarksCurrent ? "_3" : "_2";
        const std::string base = "data/qiaolumen/common/btn_number_" + std::to_string(modeButton.picture);
        button->setBackgroundSpriteForState(Scale9Sprite::create(base + normal + "@2x~ipad.png"),
                                            ControlState::NORMAL);
        button->setBackgroundSpriteForState(Scale9Sprite::create(base + pressed + "@2x~ipad.png"),
                                            ControlState::HIGHLIGHTED);
    }
}

void UIViewXuehanzi::setMode(WordWriteMode mode) {
    if (!m_pad) return;
    m_context->mode = mode;
    m_sheetAfterSave = false;
    m_strokeOrderPanel->setVisible(false);
    // The demonstration keeps the views' visibility and the buttons' pictures.
    if (isWritingMode(mode)) {
        m_modelView->setVisible(true);
        m_guideView->setVisible(true);
        showModeButtons(mode);
    }
    m_misses = 0;
    m_pad->setWordMode(mode);
    m_modelView->setWordMode(mode);
    m_guideView->setWordMode(mode);
    // The writing without the model is saved at its end: its picture target is made now.
    if (mode == kModeWithoutModel) prepareWordSave();
}

// ---- Writing flow ------------------------------------------------------------------------------

void UIViewXuehanzi::viewWordWriteDidTouch(UIViewWordWrite* /*pad*/, Array* points, bool ended) {
    // The views answer through viewWordWriteFinish, viewWordWriteFail and viewWordWriteLastBihuaOk
    // below, and the first two hand the result to the pad.
    if (m_guideView) m_guideView->viewWordWriteDidTouch(points, ended);
}

void UIViewXuehanzi::viewWordWriteDemoDidEnd(UIViewWordWrite* /*pad*/) {
    // The demonstration's ink stays until the child picks a mode.
}

void UIViewXuehanzi::viewWordWriteFinish(UIViewWorld* /*view*/) {
    m_misses = 0;
    if (m_pad) m_pad->viewWordWriteFinish();
}

void UIViewXuehanzi::viewWordWriteFail(UIViewWorld* view) {
    if (!m_pad) return;
    m_pad->viewWordWriteFail();
    // Misses count in a row at one stroke (an accepted stroke or a mode change starts the count
    // again); after the parent's number of them the pad shows that stroke once, where it starts and
    // which way it goes, and the count starts again.
    const int stroke = view ? view->getCurrent() : -1;
    ++m_misses;
    if (gameState().hint_misses > 0 && m_misses >= gameState().hint_misses) {
        m_misses = 0;
        m_pad->showStrokeHint(stroke);
    }
}

void UIViewXuehanzi::viewWordWriteLastBihuaOk(UIViewWorld* /*view*/) {
    if (getMode() == kModeWithoutModel) {
        const Rect sheet = getSheetRect();
        saveWordToPic(int(sheet.origin.x), int(sheet.origin.y), int(sheet.size.width),
                      int(sheet.size.height));
    }
    WriteEndViewController* panel = WriteEndViewController::create();
    panel->setDelegate(this);
    panel->show();
}

void UIViewXuehanzi::saveWordToPic(int x, int y, int w, int h) {
    m_savePending = true;
    const unsigned lesson = m_lessonNumber;
    // Held until the save ends, which may be after the lesson (or its app) has gone.
    ::saveWordToPic(m_word, m_pad, Rect(x, y, w, h),
                    [view = RefPtr<UIViewXuehanzi>(this), lesson](bool /*ok*/) {
                        if (view->m_lessonNumber != lesson) return;
                        view->m_savePending = false;
                        if (view->m_sheetAfterSave) {
                            view->m_sheetAfterSave = false;
                            view->showWritingSheet();
                        }
                    });
}

void UIViewXuehanzi::WriteEndViewControllerDidAnimateEnd(WriteEndViewController* /*panel*/) {
    const WordWriteMode mode = getMode();
    WordWriteMode next;
    if (nextWritingMode(mode, next)) {
        setMode(next);
    } else if (mode == kModeWithoutModel) {
        // The sheet shows the saved picture: wait for it when the worker is still writing.
        if (m_savePending)
            m_sheetAfterSave = true;
        else
            showWritingSheet();
    }
}

void UIViewXuehanzi::showWritingSheet() {
    Director::getInstance()->replaceScene(WriteFinishViewController::scene(m_word));
}

// ---- Buttons -----------------------------------------------------------------------------------

void UIViewXuehanzi::onBack() {
    playButtonSound();
    gotoScreen(AppScreen::MainMenu);
}

void UIViewXuehanzi::onZi() {
    playButtonSound();
    gotoScreen(AppScreen::LevelSelect);
}

void UIViewXuehanzi::onBackKey() {
    // Goes to the level selection like the 字 button, not to the main menu like the back button on
    // screen, and plays no sound.
    gotoScreen(AppScreen::LevelSelect);
}

void UIViewXuehanzi::onPre() {
    if (!m_navigationSettled) return;
    playButtonSound();
    if (gameState().game_level <= 0) return;
    gameState().game_level -= 1;
    Director::getInstance()->replaceScene(GameViewController::sceneWithLevel(gameState().game_level));
}

void UIViewXuehanzi::onNext() {
    if (!m_navigationSettled) return;
    playButtonSound();
    const int count = gameState().arrayWords ? int(gameState().arrayWords->count()) : 0;
    if (gameState().game_level + 1 >= count) return;
    gameState().game_level += 1;
    Director::getInstance()->replaceScene(GameViewController::sceneWithLevel(gameState().game_level));
}

void UIViewXuehanzi::onMode(WordWriteMode mode) {
    playButtonSound();
    if (m_pad) m_pad->endDemo();
    setMode(mode);
}

void UIViewXuehanzi::onDemo() {
    playButtonSound();
    setMode(kModeDemo);
}

void UIViewXuehanzi::onStrokeOrder() {
    playButtonSound();
    // The panel is built hidden with the lesson and only switched here; setMode hides it again.
    if (m_strokeOrderPanel) m_strokeOrderPanel->setVisible(!m_strokeOrderPanel->isVisible());
}

void UIViewXuehanzi::playVoice(int voice) {
    if (!m_word) return;
    // Any value other than kVoiceMandarin plays the second sound.
    AudioEngine::getInstance()->playEffect(voice == kVoiceMandarin ? m_word->sound : m_word->sound2);
}

void UIViewXuehanzi::onVoice(int voice) {
    // Kept in a member because the delayed repeat reads it when it fires. If 普 is pressed and 粤
    // half a second later, the one repeat comes 1.2 seconds after the second press and plays 粤.
    m_voice = voice;
    playVoice(voice);
    // A second press within the delay moves the repeat; the repeat plays the voice chosen last.
    scheduleOnce([this](float) { playVoice(m_voice); }, kVoiceRepeatDelay, kVoiceTimer);
}
