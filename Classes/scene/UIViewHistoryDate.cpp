/*
 * Stacks four children in one frame: the up picture, the down overlay, a thumbnail and a text
 * label. Colour and selection both choose the up picture through setUpPicture, which also
 * remembers its path. updateItem fills thumbnail and label whatever the sort type, and setSortType
 * decides which of them is seen. Touches pass through m_tap, and a completed tap goes to the
 * delegate.
 */
#include "Classes/scene/UIViewHistoryDate.h"

#include "Classes/common/AppFont.h"
#include "Classes/common/DateUtil.h"
#include "Classes/common/SizeClass.h"
#include "Classes/common/TextUtil.h"
#include "Classes/common/ViewTouch.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/model/PicInfo.h"
#include "engine/input/Touch.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {
constexpr const char* kBlueUp = "data/qiaolumen/common/historyBubbleBlue_up@2x~ipad.png";
constexpr const char* kBlueDown = "data/qiaolumen/common/historyBubbleBlue_down@2x~ipad.png";
constexpr const char* kWhiteUp = "data/qiaolumen/common/historyBubbleWhite_up@2x~ipad.png";
constexpr const char* kWhiteDown = "data/qiaolumen/common/historyBubbleWhite_down@2x~ipad.png";
const Color3B kSelectedDateColor(101, 154, 229);

// Shows the whole of a picture on a sprite (a missing picture leaves the sprite as it was).
void showPicture(Sprite* sprite, const std::string& path) {
    sprite->setTexture(path);
    // Pictures may differ in size, so the rectangle is taken from the new texture, not left as it
    // suited the former one.
    if (Texture2D* texture = sprite->getTexture())
        sprite->setTextureRect(Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}
}  // namespace

UIViewHistoryDate* UIViewHistoryDate::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewHistoryDate>(rect);
}

bool UIViewHistoryDate::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    m_frame = placeAtWholeFrame(this, rect);

    m_listener = makeViewTouchListener([this](Touch* t) { return onTouchBegan(t); },
                                       [this](Touch* t) { onTouchMoved(t); },
                                       [this](Touch* t) { onTouchEnded(t); }, nullptr);
    listenOnStage(this, m_listener.get());

    const float u = getLayoutUnit();
    const Vec2 centre(m_frame.size.width * 0.5f, m_frame.size.height * 0.5f);
    m_upPicture = kBlueUp;
    m_up = Sprite::create(kBlueUp);
    m_down = Sprite::create(kBlueDown);
    // The overlay is added after the up picture, so it is drawn over it; thumbnail and label
    // follow on top of both.
    for (Sprite* sprite : {m_up, m_down}) {
        sprite->setScale(u);
        sprite->setPosition(centre);
        addChild(sprite);
    }
    m_thumb = Sprite::create();
    m_thumb->setPosition(centre);
    addChild(m_thumb);

    const int s = evenFloor(u * 120.0);
    // The text box is the whole frame, so centred alignment puts the text mid-bubble. The font
    // size is cut to a whole number: an s of 66 gives 26.
    m_label = Label::createWithTTF(" ", kAppFont, static_cast<int>(s * 0.4), m_frame.size,
                                   TextHAlignment::CENTER, TextVAlignment::CENTER);
    m_label->setAnchorPoint(Vec2(0, 0));
    m_label->setPosition(Vec2(0, 0));
    m_label->setColor(Color3B::WHITE);
    addChild(m_label);
    return true;
}

void UIViewHistoryDate::updateFrame(const Rect& rect) {
    m_frame = placeAtWholeFrame(this, rect);
}

void UIViewHistoryDate::setSortType(int type) {
    // Only visibility changes here. A type that is neither constant hides both children.
    m_sortType = type;
    m_label->setVisible(type == kSortByDate);
    m_thumb->setVisible(type == kSortByZi);
}

void UIViewHistoryDate::setUpPicture(const std::string& path) {
    m_upPicture = path;
    showPicture(m_up, path);
}

void UIViewHistoryDate::setColorType(int type) {
    m_colorType = type;
    // Anything but kColorWhite gets the blue pictures, yet selectItem recolours the label only for
    // exactly kColorBlue.
    const bool white = type == kColorWhite;
    setUpPicture(white ? kWhiteUp : kBlueUp);
    showPicture(m_down, white ? kWhiteDown : kBlueDown);
}

void UIViewHistoryDate::selectItem(bool selected) {
    m_selected = selected;
    // Both colours show the white bubble when selected; the blue one goes back to blue.
    setUpPicture(selected || m_colorType == kColorWhite ? kWhiteUp : kBlueUp);
    m_down->setVisible(selected);
    // White text would vanish on the white bubble a selection shows, so it takes the selected
    // colour until deselected.
    if (m_colorType == kColorBlue) m_label->setColor(selected ? kSelectedDateColor : Color3B::WHITE);
}

std::string UIViewHistoryDate::labelOfDate(const std::string& date, int thisYear) {
    // Only the first slash splits: "2014/5/3" gives year "2014" and day "5/3". The year is
    // compared as text, so it must be written exactly as to_string writes it.
    const size_t slash = date.find('/');
    if (slash == std::string::npos) return std::string();
    const std::string day = date.substr(slash + 1);
    // Another year's day says its year, above the day: 1月1日 of two years must not look alike.
    const std::string year = date.substr(0, slash);
    if (year == std::to_string(thisYear)) return day;
    return year + "年\n" + day;
}

void UIViewHistoryDate::updateItem(PicInfo* entry) {
    if (!entry) return;
    // By character the entry carries the thumb of the character's newest record.
    if (!isBlankString(entry->thumb)) {
        showPicture(m_thumb, entry->thumb);
        const float width = m_thumb->getContentSize().width;
        // The thumbnail takes 80% of the bubble's width: a 50-wide picture in a 100-wide bubble is
        // scaled by 1.6. The width test avoids dividing by zero when no picture is loaded.
        if (width > 0) m_thumb->setScale(m_frame.size.width / width * 0.8f);
    }
    DateParts now{};
    getLocalDate(&now);
    const std::string label = labelOfDate(entry->date, now.year);
    // A date without a slash yields no label, and the former text stays.
    if (!label.empty()) m_label->setString(cutForDisplay(label));
}

bool UIViewHistoryDate::onTouchBegan(Touch* touch) {
    return m_tap.began(this, touch);
}

void UIViewHistoryDate::onTouchMoved(Touch* touch) {
    m_tap.moved(this, touch);
}

void UIViewHistoryDate::onTouchEnded(Touch* touch) {
    // The tap is ended first, so its state is closed even when no delegate is set.
    if (m_tap.ended(this, touch) && m_delegate) m_delegate->viewHistoryDateDidClick(this);
}
