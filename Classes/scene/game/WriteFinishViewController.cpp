#include "Classes/scene/game/WriteFinishViewController.h"

#include <string>
#include <vector>

#include "Classes/GameState.h"
#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/ScreenPreamble.h"
#include "Classes/common/SharedAssets.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/SpriteUtil.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/GameViewController.h"
#include "Classes/scene/game/SaveWordToPic.h"
#include "Classes/scene/game/UIViewXuehanzi.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

namespace {

constexpr const char* kTitle = "练字薄";

struct ButtonPictures {
    const char* normal;
    const char* pressed;
};
// In the order of the Tag values, since init uses the tag as the index here: back, history, retry.
const ButtonPictures kButtons[3] = {
    {kBackButtonPicture, kBackButtonPressedPicture},
    {"data/qiaolumen/common/historyBtn@2x~ipad.png", "data/qiaolumen/common/historyBtn_d@2x~ipad.png"},
    {"data/qiaolumen/common/btn_retry.png", "data/qiaolumen/common/btn_retry_d.png"},
};

}  // namespace

WriteFinishViewController* WriteFinishViewController::create() {
    return createAndInit<WriteFinishViewController>();
}

namespace {
constexpr const char* kCopyTimer = "WriteFinishViewController.copy";
constexpr int kCopyFrames = 300;
// The sheet built ahead, and what it was built for.
struct PreparedSheet {
    RefPtr<Scene> scene;
    RefPtr<PicInfo> record;
    std::string picture;
    int level = -1;
    Size win;
};
PreparedSheet& prepared() {
    static PreparedSheet p;
    return p;
}
// The title rendered ahead, and the font size and box it was rendered for.
struct KeptTitle {
    RefPtr<Label> label;
    int fontSize = 0;
    Size box;
};
KeptTitle& keptTitle() {
    static KeptTitle t;
    return t;
}
int titleFontSize() {
    return evenFloor(getLayoutUnit() * 120);
}
Size titleBox(int fontSize) {
    return Size(Director::getInstance()->getWinSize().width, getHeightOfFont(kAppFont, fontSize));
}
// The title for this window: the kept one when it was rendered for it and stands on no sheet, else
// a new one.
Label* titleLabel() {
    const int fontSize = titleFontSize();
    const Size box = titleBox(fontSize);
    KeptTitle& kept = keptTitle();
    if (kept.label && kept.fontSize == fontSize && kept.box == box && !kept.label->getParent())
        return kept.label;
    Label* label =
        Label::createWithTTF(kTitle, kAppFont, fontSize, box, TextHAlignment::CENTER, TextVAlignment::CENTER);
    kept.label = label;
    kept.fontSize = fontSize;
    kept.box = box;
    return label;
}
}  // namespace

void WriteFinishViewController::preparePictures() {
    const GameState& state = gameState();
    PicInfo* word =
        state.arrayWords && state.game_level >= 0 && size_t(state.game_level) < state.arrayWords->count()
            ? state.arrayWords->at<PicInfo>(size_t(state.game_level))
            : nullptr;
    std::vector<std::string> pictures = {kScreenBackground, "data/qiaolumen/common/letter_image_bg.png"};
    for (const ButtonPictures& b : kButtons) pictures.insert(pictures.end(), {b.normal, b.pressed});
    if (word && !word->picElement.empty()) pictures.push_back(word->picElement);
    TextureCache* cache = TextureCache::getInstance();
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& picture : pictures) {
        const std::string full = files->fullPathForFilename(picture);
        if (full.empty() || cache->getTextureForKey(full)) continue;
        // A picture that cannot be decoded is found again, and told, as the sheet is built.
        AsyncImageLoader::load(
            picture, [](Texture2D*) {}, [] {});
    }
}

void WriteFinishViewController::prepareTitle() {
    titleLabel()->prepareTexture();
}

void WriteFinishViewController::prepareScene(PicInfo* record) {
    forgetPreparedScene();
    if (!record) return;
    Scene* made = scene(record);
    PreparedSheet& p = prepared();
    p.scene = made;
    p.record = record;
    p.picture = record->ziHistory;
    p.level = gameState().game_level;
    p.win = Director::getInstance()->getWinSize();
}

void WriteFinishViewController::forgetPreparedScene() {
    PreparedSheet& p = prepared();
    p.scene.reset();
    p.record.reset();
    p.picture.clear();
    p.level = -1;
}

Scene* WriteFinishViewController::scene(PicInfo* record) {
    PreparedSheet& p = prepared();
    if (p.scene && record && p.record == record && p.picture == record->ziHistory &&
        p.level == gameState().game_level && p.win == Director::getInstance()->getWinSize()) {
        Scene* ready = p.scene;
        // Handed to the caller as a new scene would be: in the release pool.
        ready->retain();
        ready->autorelease();
        forgetPreparedScene();
        return ready;
    }
    forgetPreparedScene();
    Scene* scene = Scene::create();
    WriteFinishViewController* sheet = create();
    if (sheet) {
        if (record) sheet->updateItem(record);
        scene->addChild(sheet);
    }
    return scene;
}

bool WriteFinishViewController::init() {
    if (!LayerEx::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float u = getLayoutUnit();
    const int W = int(win.width), H = int(win.height);

    addCoverBackground(this, kScreenBackground);
    addCentredSparkles(this, UIViewXuehanzi::kBackgroundEffect);

    const int fontSize = evenFloor(getLayoutUnit() * 120);
    const float g = getLayoutUnit() * 40;
    for (int tag = 0; tag < 3; ++tag) {
        ControlButton* button = createBtn(
            kButtons[tag].normal, kButtons[tag].pressed, " ", 0, 0, kAppFont, fontSize,
            [this, tag](Ref*, ControlEvent) { onButton(tag); }, Color3B(255, 255, 255),
            Color3B(255, 255, 255), false);
        // Never smaller than a finger's target on the device.
        const Size own = button->getContentSize();
        const float shortest = std::min(own.width, own.height);
        button->setScale(std::max(u, shortest > 0 ? minimumTargetSize() / shortest : 0.0f));
        button->setAnchorPoint(Vec2(0, 0));
        button->setTag(tag);
        m_buttons[tag] = button;
    }
    const Size backSize = m_buttons[kTagBack]->getBoundingBox().size;
    m_topBarHeight = int(backSize.height + 2 * getLayoutUnit() * 40);
    const int T = m_topBarHeight;
    const int buttonH = int(m_buttons[kTagHistory]->getBoundingBox().size.height);

    // The card and the writing side by side, as large as the picture's own scale allows, smaller
    // when the window is too narrow for both or too low for them and the buttons under the bar.
    m_elementFrame = Sprite::create("data/qiaolumen/common/letter_image_bg.png");
    m_elementFrame->setScale(u);
    m_elementFrame->setAnchorPoint(Vec2(0, 0));
    m_stacked = isPortrait();
    {
        const float side = m_elementFrame->getContentSize().width;
        const float room = m_stacked ? std::min(W - 2 * g, (H - T - buttonH - 4 * g) / 2)
                                     : std::min((W - 3 * g) / 2, H - T - buttonH - 3 * g);
        if (side > 0 && (m_stacked || side * u > room) && room > 0) m_elementFrame->setScale(room / side);
    }
    const int frameW = int(m_elementFrame->getBoundingBox().size.width);
    const int frameH = int(m_elementFrame->getBoundingBox().size.height);
    if (m_stacked) {
        m_margin = int((W - frameW) / 2);
        const int block = 2 * frameH + buttonH + 2 * int(g);
        const int bottom = int(std::max(0.0f, (H - T - block) * 0.5f));
        m_elementFrame->setPosition(Vec2(m_margin, bottom + buttonH + 2 * int(g) + frameH));
    } else {
        m_margin = int((W - 2 * frameW) / 3);
        int frameY = int((H - frameH) * 0.5f);
        // Centred in the window when the buttons still fit under it; else the card, the gap and the
        // buttons are centred under the top bar.
        if (frameY - buttonH - g < 0 || frameY + frameH > H - T)
            frameY = int(buttonH + g + (H - T - (frameH + g + buttonH)) * 0.5f);
        m_elementFrame->setPosition(Vec2(m_margin, frameY));
    }
    addChild(m_elementFrame);

    PicInfo* word = gameState().arrayWords
                        ? gameState().arrayWords->at<PicInfo>(size_t(gameState().game_level))
                        : nullptr;
    m_elementPicture = Sprite::create(word ? word->picElement : std::string());
    if (m_elementPicture->getContentSize().width > 0)
        m_elementPicture->setScale(m_elementFrame->getBoundingBox().size.width /
                                   m_elementPicture->getContentSize().width);
    m_elementPicture->setAnchorPoint(Vec2(0, 0));
    m_elementPicture->setPosition(m_elementFrame->getPosition());
    addChild(m_elementPicture);

    m_writingSprite = Sprite::create();
    m_writingSprite->setAnchorPoint(Vec2(0, 0));
    addChild(m_writingSprite);

    for (ControlButton* button : m_buttons) addChild(button);
    m_buttons[kTagBack]->setPosition(Vec2(int(g), (H - T) + (T - int(backSize.height)) / 2));
    ControlButton* history = m_buttons[kTagHistory];
    if (m_stacked) {
        // Under the writing, the pair centred.
        const float pairW =
            history->getBoundingBox().size.width + g + m_buttons[kTagRetry]->getBoundingBox().size.width;
        const float y =
            m_elementFrame->getPositionY() - frameH - 2 * int(g) - history->getBoundingBox().size.height;
        history->setPosition(Vec2(int((W - pairW) * 0.5f), int(y)));
    } else {
        history->setPosition(
            Vec2(m_elementFrame->getPositionX(),
                 int(m_elementFrame->getPositionY() - history->getBoundingBox().size.height - g)));
    }
    m_buttons[kTagRetry]->setPosition(Vec2(
        int(history->getPositionX() + history->getBoundingBox().size.width + g), history->getPositionY()));

    const int lineHeight = getHeightOfFont(kAppFont, fontSize);
    m_titleLabel = titleLabel();
    m_titleLabel->setColor(Color3B(37, 101, 130));
    m_titleLabel->setAnchorPoint(Vec2(0, 0));
    m_titleLabel->setPosition(Vec2(0, (H - T) + (T - lineHeight) * 0.5f));
    addChild(m_titleLabel);
    // The sheet is built in the reward's last frame, which costs little: its title is rendered
    // then rather than in the sheet's first frame.
    m_titleLabel->prepareTexture();
    return true;
}

void WriteFinishViewController::updateItem(PicInfo* record) {
    if (!record) return;
    // A writing of a character that has left the course (its key is in no stroke data) is still
    // shown, without another character's picture beside it and with nothing to write again.
    if (gameState().arrayWords &&
        UIViewXuehanzi::sharedUIViewXuehanzi()->getThumbOfKeyZi(record->keyZi).empty()) {
        m_elementPicture->setVisible(false);
        m_buttons[kTagRetry]->setVisible(false);
        m_buttons[kTagRetry]->setEnabled(false);
    }
    m_saveFailure = wordSaveFailure(record);
    if (!m_saveFailure.empty()) {
        // Where the writing would stand, as wide as the illustration.
        const Size frame = m_elementFrame->getBoundingBox().size;
        const int fontSize = evenFloor(getLayoutUnit() * 120 * 0.6);
        if (!m_notSavedLabel) {
            m_notSavedLabel = Label::createWithTTF(" ", kAppFont, fontSize, frame, TextHAlignment::CENTER,
                                                   TextVAlignment::CENTER);
            m_notSavedLabel->setAnchorPoint(Vec2(0, 0));
            m_notSavedLabel->setColor(Color3B(200, 60, 60));
            m_notSavedLabel->setName("notSaved");
            addChild(m_notSavedLabel);
        }
        m_notSavedLabel->setString(std::string(kNotSavedTitle) + "\n" + m_saveFailure);
        m_notSavedLabel->setPosition(Vec2(int(frame.width) + 2 * m_margin, m_elementFrame->getPositionY()));
        m_writingSprite->setVisible(false);
        return;
    }
    const Rect shown = DBZihistory::sharedDBZihistory()->displayRectOf(record);
    // Just saved: the picture is still in the target it was drawn in, so reading the file back
    // (about 50 ms for a 2048 x 1536 picture, in the sheet's first frame) is not needed.
    Texture2D* saved = savedWritingTexture(record->ziHistory);
    if (saved) {
        const float h = float(saved->getPixelsHigh());
        m_writingSprite->setTexture(saved);
        m_writingSprite->setTextureRect(shown.size.width == 0 || shown.size.height == 0
                                            ? Rect(0, 0, float(saved->getPixelsWide()), h)
                                            : Rect(shown.origin.x, h - shown.origin.y - shown.size.height,
                                                   shown.size.width, shown.size.height));
    } else {
        spriteUpdateTextureWithRect(m_writingSprite, record->ziHistory, shown);
    }
    const float width = m_writingSprite->getContentSize().width;
    if (width > 0) m_writingSprite->setScale(m_elementFrame->getBoundingBox().size.width / width);
    if (m_stacked)
        m_writingSprite->setPosition(
            Vec2(m_margin, int(m_elementFrame->getPositionY() - getLayoutUnit() * 40 -
                               m_writingSprite->getBoundingBox().size.height)));
    else
        m_writingSprite->setPosition(Vec2(int(m_writingSprite->getBoundingBox().size.width) + 2 * m_margin,
                                          m_elementFrame->getPositionY()));
    // The window-size picture is drawn much smaller here: its scaled copy is made on a worker now,
    // from the pixels the save wrote, and kept by a later frame (the sheet may be built ahead),
    // instead of the first frames scaling it as they draw.
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!saved || !renderer) return;
    const Rect part = m_writingSprite->getTextureRect();
    const AffineTransform at = m_writingSprite->getNodeToWorldTransform();
    if (renderer->prepareScaledCopy(saved, part, part.size, at)) return;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->schedule(
        [this, texture = RefPtr<Texture2D>(saved), part, at, frames = 0](float) mutable {
            Renderer* r = Director::getInstance()->getRenderer();
            // A copy that cannot be made is not waited for long.
            if (!r || r->prepareScaledCopy(texture, part, part.size, at) || ++frames > kCopyFrames)
                Director::getInstance()->getScheduler()->unschedule(kCopyTimer, this);
        },
        this, 0.0f, false, kCopyTimer);
}

void WriteFinishViewController::onEnter() {
    LayerEx::onEnter();
    if (m_saveFailure.empty() || m_alertShown) return;
    m_alertShown = true;
    // In the next frame: the dialog joins the running scene, which is this sheet's only then.
    const std::string reason = m_saveFailure;
    scheduleOnce(
        [reason](float) {
            UIViewAlert* alert =
                UIViewAlert::create(kNotSavedAlertTitle, std::string(kNotSavedTitle) + reason,
                                    std::vector<std::string>{"知道了"});
            alert->show();
        },
        0.0f, "notSavedAlert");
}

void WriteFinishViewController::onButton(int tag) {
    AudioEngine::getInstance()->playEffect(kButtonSound);
    switch (tag) {
        case kTagBack:
            gotoScreen(AppScreen::LevelSelect);
            break;
        case kTagHistory:
            gotoScreen(AppScreen::ZiHistory);
            break;
        case kTagRetry:
            Director::getInstance()->replaceScene(GameViewController::sceneWithLevel(gameState().game_level));
            // Straight into writing without the model.
            UIViewXuehanzi::sharedUIViewXuehanzi()->setMode(kModeWithoutModel);
            break;
        default:
            break;
    }
}
