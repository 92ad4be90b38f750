/*
 * Shows a ParentalGate as a panel over the running scene and reports its end through one of two
 * callbacks. ask() picks the number, lets init() build the panel, takes a reference and shows it.
 * From then on the keys and the back key go through onKey() to the gate, and refresh() redraws the
 * entry and the tries left. Whether the end comes from an answer, a close or the scene leaving,
 * finish() does its work once: it drops the reference, clears s_current and calls the callback.
 */
#include "Classes/common/ParentalGateViewController.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "Classes/common/AppFont.h"
#include "Classes/common/ButtonFactory.h"
#include "Classes/common/SizeClass.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/ControlButton.h"

using namespace engine;

namespace {

ParentalGateViewController* s_current = nullptr;  // the gate on screen; it holds itself while shown
// 0 lies outside the numbers asked, so it never restricts the first pick.
int s_lastNumber = 0;

constexpr const char* kBoxPicture = "ui/common/alert_bg.png";
constexpr int kBoxInset = 12;
constexpr const char* kHeading = "请家长来回答";
const Color3B kPressedTitle(39, 203, 148);
const Color3B kEntryColor(255, 220, 120);

// Measures in units of the window's shorter side over 1536, so the box fits either way up.
constexpr float kBoxWidth = 1000;
constexpr float kKeySize = 190, kKeyGap = 24, kPad = 30;
constexpr float kCloseWidth = 220, kCloseHeight = 110, kLineHeight = 150, kTriesHeight = 70;

uint32_t randomValue() {
    static std::random_device device;
    return device();
}

std::string keyPicture() {
    return isIpad() ? "ui/ipad/mainmenu/FM_btn_kaishi.png" : "ui/iphone/mainmenu/FM_btn_kaishi.png";
}

std::string triesText(int left) {
    return "还可以试" + std::to_string(left) + "次";
}

}  // namespace

// The answer comes later through a callback, but a refusal can also arrive before ask() returns:
// when a gate is already up, no scene is running or the panel cannot be built. Callers must have
// their state ready before the call.
void ParentalGateViewController::ask(std::function<void()> onPassed, std::function<void()> onRefused) {
    if (s_current || !Director::getInstance()->getRunningScene()) {
        log("ParentalGate: %s", s_current ? "a gate is already showing" : "no scene to show a gate on");
        if (onRefused) onRefused();
        return;
    }
    s_lastNumber = ParentalGate::pickNumber(randomValue(), s_lastNumber);
    auto* panel = createAndInit<ParentalGateViewController>(s_lastNumber);
    if (!panel) {
        if (onRefused) onRefused();
        return;
    }
    // The callbacks, the reference and s_current are all in place before show(), so an end reached
    // at any moment after that finds them complete.
    panel->m_onPassed = std::move(onPassed);
    panel->m_onRefused = std::move(onRefused);
    panel->retain();  // released by finish()
    s_current = panel;
    panel->show();
}

ParentalGateViewController* ParentalGateViewController::current() {
    return s_current;
}

ParentalGateViewController::~ParentalGateViewController() {
    // The comparison keeps a panel that failed in init(), and so was never registered, from
    // clearing another gate's pointer.
    if (s_current == this) s_current = nullptr;
}

bool ParentalGateViewController::init(int number) {
    if (!PopViewController::init()) return false;
    m_gate = std::make_unique<ParentalGate>(number);

    const Size win = Director::getInstance()->getWinSize();
    // The scale of every measure: a shorter side of 1536 gives 1, one of 768 gives 0.5. px() cuts
    // the result down to whole units.
    const float k = std::min(win.width, win.height) / 1536.0f;
    auto px = [k](float v) { return static_cast<int>(v * k); };

    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 170), win.width, win.height);
    dim->setPosition(Vec2(0, 0));
    addChild(dim);

    // Keys never smaller than a child's finger (or a parent's) hits reliably on the device.
    const int finger = static_cast<int>(std::ceil(minimumTargetSize()));
    // At k = 0.5 a key is 95 wide unless the finger size is larger. The sizes below derive from
    // these results, not from the constants, so enlarged keys still fit the box.
    const int keySize = std::max(px(kKeySize), finger), gap = std::max(px(kKeyGap), 2), pad = px(kPad);
    const int closeWidth = std::max(px(kCloseWidth), finger),
              closeHeight = std::max(px(kCloseHeight), finger);
    // Three columns and four rows with gaps between them: keys of 190 and gaps of 24 give 618 by
    // 832.
    const int keypadWidth = 3 * keySize + 2 * gap, keypadHeight = 4 * keySize + 3 * gap;
    const int textHeight = px(kTriesHeight) + 2 * px(kLineHeight);
    const int questionFont = evenFloor(k * 96);
    // Wide enough for the question and for the heading beside 关闭.
    const int textWidth = std::max({px(kBoxWidth) - 2 * pad, keypadWidth, 8 * questionFont});
    // One column (the text over the keys) where it fits the window's height; in a low window the
    // keys stand right of the text.
    const int columnHeight = pad + keypadHeight + gap + textHeight + closeHeight + 2 * pad;
    // At k = 1 with unenlarged keys the column is 30 + 832 + 24 + 370 + 110 + 60 = 1426 high,
    // under 0.96 * 1536 = 1474, so it stays one column. Keys raised to the finger size take more
    // of a small window and can push it over the limit.
    const bool sideBySide = columnHeight > static_cast<int>(win.height * 0.96f);
    const Size boxSize = sideBySide ? Size(pad + textWidth + 2 * gap + keypadWidth + pad,
                                           pad + std::max(keypadHeight, textHeight) + gap + closeHeight + pad)
                                    : Size(textWidth + 2 * pad, columnHeight);

    const Size picture = Sprite::create(kBoxPicture)->getContentSize();
    // The inner rectangle leaves a border of kBoxInset on each side, so the corners keep their
    // shape when the box is stretched to boxSize.
    auto* box = Scale9Sprite::create(
        kBoxPicture, Rect(0, 0, picture.width, picture.height),
        Rect(kBoxInset, kBoxInset, picture.width - 2 * kBoxInset, picture.height - 2 * kBoxInset));
    box->setContentSize(boxSize);
    box->setAnchorPoint(Vec2(0, 0));
    const float boxX = static_cast<int>((win.width - boxSize.width) * 0.5f);
    const float boxY = static_cast<int>((win.height - boxSize.height) * 0.5f);
    box->setPosition(Vec2(boxX, boxY));
    addChild(box);
    m_boxFrame = Rect(boxX, boxY, boxSize.width, boxSize.height);

    // The helper may capture init()'s locals by reference because it is used only here. The key's
    // own handler outlives init(), so it copies the tag and the panel pointer.
    auto makeKey = [&](const std::string& title, int tag, int fontSize) {
        ControlButton* key = createBtnScale(
            keyPicture(), keyPicture(), title, 18, 18, kAppFont, fontSize,
            [this, tag](Ref*, ControlEvent) { onKey(tag); }, Color3B::WHITE, kPressedTitle);
        key->setTag(tag);
        key->setAnchorPoint(Vec2(0, 0));
        addChild(key);
        return key;
    };

    // The keypad, bottom up: 删除 0 确定, then 7 8 9, 4 5 6, 1 2 3 as on a telephone.
    const float padX = sideBySide ? boxX + boxSize.width - pad - keypadWidth
                                  : static_cast<int>(boxX + (boxSize.width - keypadWidth) * 0.5f);
    const float padY = boxY + pad;
    const int keyFont = std::max(evenFloor(k * 110), evenFloor(keySize * 0.55));
    const int wordFont = std::max(evenFloor(k * 64), evenFloor(keySize * 0.3));
    const int bottomRow[3] = {kTagDelete, kTagDigit + 0, kTagConfirm};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Rows count from the bottom: row 1, column 0 gives digit (3 - 1) * 3 + 0 + 1 = 7, and
            // row 3, column 2 gives 3.
            const int tag = row == 0 ? bottomRow[column] : kTagDigit + (3 - row) * 3 + column + 1;
            std::string title = tag == kTagDelete    ? "删除"
                                : tag == kTagConfirm ? "确定"
                                                     : std::to_string(tag - kTagDigit);
            // The font choice relies on the tags' order: the digit tags must lie below kTagDelete,
            // and kTagConfirm must not.
            ControlButton* key = makeKey(title, tag, tag >= kTagDelete ? wordFont : keyFont);
            key->setPreferredSize(Size(keySize, keySize));
            key->setPosition(Vec2(padX + column * (keySize + gap), padY + row * (keySize + gap)));
        }
    }

    const float textX = boxX + pad;
    auto makeLabel = [&](const std::string& text, float y, float width, float height, int fontSize,
                         const Color3B& color) {
        Label* label = Label::createWithTTF(text, kAppFont, float(fontSize), Size(width, height),
                                            TextHAlignment::CENTER, TextVAlignment::CENTER);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(Vec2(textX, y));
        label->setColor(color);
        addChild(label);
        return label;
    };
    // The text: over the keys, or beside them in the middle of their height.
    const float textBottom = sideBySide ? padY + (keypadHeight - textHeight) / 2 : padY + keypadHeight + gap;
    const Color3B grey(200, 200, 200);
    // The three rows stack upwards from textBottom: tries, entry, question. Their heights add up
    // to textHeight, so a change to one row belongs in both places. The first two stay empty until
    // refresh().
    m_triesLabel = makeLabel("", textBottom, textWidth, px(kTriesHeight), evenFloor(k * 52), grey);
    const float entryY = textBottom + px(kTriesHeight);
    m_entryLabel = makeLabel("", entryY, textWidth, px(kLineHeight), evenFloor(k * 120), kEntryColor);
    m_questionLabel = makeLabel(m_gate->question(), entryY + px(kLineHeight), textWidth, px(kLineHeight),
                                questionFont, Color3B::WHITE);

    // The heading and 关闭 share the top line of the box.
    const float topY = boxY + boxSize.height - pad - closeHeight;
    // The three pads are the left margin, the space before the close key and the right margin.
    Label* heading =
        makeLabel(kHeading, topY, boxSize.width - 3 * pad - closeWidth, closeHeight, evenFloor(k * 56), grey);
    // makeLabel centres its text, while the heading starts at the left edge.
    heading->setHorizontalAlignment(TextHAlignment::LEFT);
    ControlButton* closeKey =
        makeKey("关闭", kTagClose, std::max(evenFloor(k * 56), evenFloor(closeHeight * 0.4)));
    closeKey->setPreferredSize(Size(closeWidth, closeHeight));
    closeKey->setPosition(Vec2(boxX + boxSize.width - pad - closeWidth, topY));

    // The back key closes the gate; nothing under it hears the key.
    auto* keys = EventListenerKeyboard::create();
    keys->setSwallowKeys(true);
    keys->onKeyReleased = [this](KeyCode code) {
        if (code == KeyCode::Back) onKey(kTagClose);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    // Must come after both labels and the gate exist, since it uses all three.
    refresh();
    return true;
}

// Null when no child has the tag or the child is not a button.
ControlButton* ParentalGateViewController::getKey(int tag) const {
    return dynamic_cast<ControlButton*>(getChildByTag(tag));
}

void ParentalGateViewController::onKey(int tag) {
    if (m_finished) return;
    if (tag >= kTagDigit && tag <= kTagDigit + 9)
        m_gate->pressDigit(tag - kTagDigit);
    else if (tag == kTagDelete)
        m_gate->pressDelete();
    else if (tag == kTagConfirm)
        m_gate->confirm();
    else if (tag == kTagClose)
        m_gate->close();
    // Redrawn before the end is handled: finish() gives up the panel's own reference, so nothing
    // here may touch members after it.
    refresh();
    if (m_gate->isOver()) finish();
}

void ParentalGateViewController::refresh() {
    std::string shown;
    for (int i = 0; i < ParentalGate::kMaxDigits; ++i) {
        if (i > 0) shown += ' ';
        // Untyped places show as underscores: "_ _", then "7 _", then "7 2".
        shown += i < int(m_gate->entry().size()) ? std::string(1, m_gate->entry()[size_t(i)]) : "_";
    }
    m_entryLabel->setString(shown);
    m_triesLabel->setString(triesText(m_gate->triesLeft()));
}

void ParentalGateViewController::close() {
    // Closed from outside (a scene change, a test): the guarded action does not run.
    if (!m_finished) {
        m_gate->close();
        finish();
        return;
    }
    // Reached once the gate is finished. finish() calls the base close() directly, so ending a
    // gate does not come back through this override.
    PopViewController::close();
}

void ParentalGateViewController::onExit() {
    PopViewController::onExit();
    // Taken off with its scene, unanswered: refused, and the next gate may show.
    if (!m_finished) {
        m_gate->close();
        // The node is already leaving with its scene, so finish() must not take it off again.
        finish(false);
    }
}

void ParentalGateViewController::finish(bool takeOff) {
    if (m_finished) return;
    // Set before anything else, because taking the panel off can lead to onExit(), which would
    // otherwise finish the gate a second time.
    m_finished = true;
    // Keeps the panel alive to the end of this call: the release() below may drop the last other
    // reference, and the members are still read after it.
    RefPtr<ParentalGateViewController> self(this);
    release();  // the hold taken by ask()
    // Cleared before the callback runs, so the callback may ask a new gate at once.
    if (s_current == this) s_current = nullptr;
    if (takeOff) PopViewController::close();
    const bool passed = m_gate->state() == ParentalGate::State::Passed;
    log("ParentalGate: %s", passed                                           ? "passed"
                            : m_gate->state() == ParentalGate::State::Failed ? "failed"
                                                                             : "closed");
    // Failed and Closed both count as refused. The chosen callback moves to a local and both
    // members are emptied first, so whatever the other one captured is let go before the call and
    // neither can run again.
    std::function<void()> callback = passed ? std::move(m_onPassed) : std::move(m_onRefused);
    m_onPassed = nullptr;
    m_onRefused = nullptr;
    if (callback) callback();
}
