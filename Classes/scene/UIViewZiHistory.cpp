#include "Classes/scene/UIViewZiHistory.h"

#include "Classes/common/SpriteUtil.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/UIViewHistoryDate.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/TapRule.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {
constexpr const char* kSheet = "data/qiaolumen/common/writing_sheet_bg@2x~ipad.png";
}

UIViewZiHistory* UIViewZiHistory::createWithFrame(const Rect& rect) {
    auto* view = new UIViewZiHistory();
    if (!view->initWithFrame(rect)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool UIViewZiHistory::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    updateFrame(rect);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    m_listener = listener;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    const Vec2 centre(m_frame.size.width * 0.5f, m_frame.size.height * 0.5f);
    m_sheet = Sprite::create(kSheet);
    if (m_sheet->getContentSize().width > 0)
        m_sheet->setScale(m_frame.size.width / m_sheet->getContentSize().width);
    m_sheet->setPosition(centre);
    addChild(m_sheet);
    m_picture = Sprite::create();
    m_picture->setPosition(centre);
    addChild(m_picture);
    return true;
}

void UIViewZiHistory::updateFrame(const Rect& rect) {
    m_frame = placeAtWholeFrame(this, rect);
}

void UIViewZiHistory::updateItem(PicInfo* record) {
    if (!record) return;
    spriteUpdateTextureWithRect(m_picture, record->ziHistory,
                                DBZihistory::sharedDBZihistory()->displayRectOf(record));
    const float width = m_picture->getContentSize().width;
    if (m_picture->hasTexture() && width > 0) m_picture->setScale(m_frame.size.width / width);
}

bool UIViewZiHistory::onTouchBegan(Touch* touch) {
    if (!isTouchOnVisibleView(this, touch->getLocation())) return false;
    m_moved = false;
    return true;
}

void UIViewZiHistory::onTouchMoved(Touch* touch) {
    if (isTouchOnVisibleView(this, touch->getLocation())) m_moved = true;
}

void UIViewZiHistory::onTouchEnded(Touch* touch) {
    // A drag is no tap, wherever its moves landed.
    if (m_moved || !isTap(touch) || !isTouchOnVisibleView(this, touch->getLocation())) return;
    if (m_delegate) m_delegate->viewZiHistoryDidClick(this);
}
