#include "Classes/scene/UIViewZiHistory.h"

#include "Classes/common/SharedAssets.h"
#include "Classes/common/SpriteUtil.h"
#include "Classes/common/TextureAsycLoad.h"
#include "Classes/common/ViewTouch.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/ListTap.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"

using namespace engine;

UIViewZiHistory* UIViewZiHistory::createWithFrame(const Rect& rect) {
    return createAndInit<UIViewZiHistory>(rect);
}

bool UIViewZiHistory::initWithFrame(const Rect& rect) {
    if (!Layer::init()) return false;
    updateFrame(rect);

    m_listener = makeViewTouchListener([this](Touch* t) { return onTouchBegan(t); },
                                       [this](Touch* t) { onTouchMoved(t); },
                                       [this](Touch* t) { onTouchEnded(t); }, nullptr);
    listenOnStage(this, m_listener.get());

    const Vec2 centre(m_frame.size.width * 0.5f, m_frame.size.height * 0.5f);
    m_sheet = Sprite::create(kWritingSheetPicture);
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

UIViewZiHistory::~UIViewZiHistory() {
    if (m_loader) m_loader->cancel();
}

bool UIViewZiHistory::isPictureLoading() const {
    return m_loader && m_loader->isLoading();
}

void UIViewZiHistory::updateItem(PicInfo* record) {
    if (!record) return;
    m_displayRect = DBZihistory::sharedDBZihistory()->displayRectOf(record);
    if (!m_loader) m_loader = TextureAsycLoad::create();
    m_loader->load(record->ziHistory, &UIViewZiHistory::pictureLoaded, this);
}

void UIViewZiHistory::pictureLoaded(TextureAsycLoad*, Texture2D* texture) {
    spriteSetTextureWithRect(m_picture, texture, m_displayRect);
    const float width = m_picture->getContentSize().width;
    if (m_picture->hasTexture() && width > 0) m_picture->setScale(m_frame.size.width / width);
}

bool UIViewZiHistory::onTouchBegan(Touch* touch) {
    return m_tap.began(this, touch);
}

void UIViewZiHistory::onTouchMoved(Touch* touch) {
    m_tap.moved(this, touch);
}

void UIViewZiHistory::onTouchEnded(Touch* touch) {
    if (m_tap.ended(this, touch) && m_delegate) m_delegate->viewZiHistoryDidClick(this);
}
