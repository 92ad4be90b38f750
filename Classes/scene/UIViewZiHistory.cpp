#include "Classes/scene/UIViewZiHistory.h"

#include <algorithm>

#include "Classes/common/SharedAssets.h"
#include "Classes/common/SpriteUtil.h"
#include "Classes/common/TextureAsycLoad.h"
#include "Classes/common/ViewTouch.h"
#include "Classes/common/WholeFrame.h"
#include "Classes/model/DBZihistory.h"
#include "Classes/model/PicInfo.h"
#include "Classes/scene/ListTap.h"
#include "engine/input/Touch.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

using namespace engine;

// The small writing sheet under a record's picture. The picture is the saved writing on its own
// sheet, opaque but for its rim and the edges of its strokes: this sheet is drawn as the renderer's
// drawTextureUnder draws a quad under the next one, which may leave out the pixels the picture
// then paints opaque. They come out the same, for about half the drawing of a grid of pictures.
class UIViewZiHistory::Sheet : public Sprite {
public:
    static Sheet* create(const std::string& file) {
        Sheet* sheet = new Sheet();
        sheet->autorelease();
        // As Sprite::create(file): a picture that cannot be read leaves an empty sheet.
        if (sheet->init()) sheet->initWithFile(file);
        return sheet;
    }
    // The picture drawn straight after this sheet (its next sibling); null: none.
    void setPictureOver(const Sprite* picture) { m_over = picture; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override {
        m_parentTransform = parentTransform;
        m_parentOpacity = parentOpacity;
        Sprite::visit(renderer, parentTransform, parentOpacity);
    }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override {
        if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
        const Renderer::TextureQuad quad{
            m_texture, m_rect, m_rect.size, transform, Color4B(m_color, opacity), m_blend, m_flipX, m_flipY};
        Renderer::TextureQuad next;
        if (pictureDrawnNext(next))
            renderer.drawTextureUnder(quad, next);
        else
            renderer.drawTexture(quad.texture, quad.textureRect, quad.size, quad.transform, quad.color,
                                 quad.blend, quad.flipX, quad.flipY);
    }

private:
    Sheet() = default;

    // The picture's quad as its own visit and draw will give it, when it is drawn straight after
    // this sheet.
    bool pictureDrawnNext(Renderer::TextureQuad& next) const {
        if (!m_over || !getParent() || m_over->getParent() != getParent() || !m_over->isVisible() ||
            !m_over->hasTexture() || !m_over->getChildren().empty())
            return false;
        const auto& siblings = getParent()->getChildren();
        const auto at = std::find(siblings.begin(), siblings.end(), this);
        if (at == siblings.end() || at + 1 == siblings.end() || *(at + 1) != m_over) return false;
        const Rect& rect = m_over->getTextureRect();
        if (rect.size.width <= 0 || rect.size.height <= 0) return false;
        const auto shown =
            static_cast<uint8_t>((static_cast<unsigned>(m_parentOpacity) * m_over->getOpacity() + 127) / 255);
        next = Renderer::TextureQuad{m_over->getTexture(),
                                     rect,
                                     rect.size,
                                     m_parentTransform.concat(m_over->getNodeToParentTransform()),
                                     Color4B(m_over->getColor(), shown),
                                     m_over->getBlendFunc(),
                                     m_over->isFlippedX(),
                                     m_over->isFlippedY()};
        return true;
    }

    const Sprite* m_over = nullptr;  // a sibling
    AffineTransform m_parentTransform;
    uint8_t m_parentOpacity = 255;
};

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
    m_sheet = Sheet::create(kWritingSheetPicture);
    if (m_sheet->getContentSize().width > 0)
        m_sheet->setScale(m_frame.size.width / m_sheet->getContentSize().width);
    m_sheet->setPosition(centre);
    addChild(m_sheet);
    m_picture = Sprite::create();
    m_picture->setPosition(centre);
    addChild(m_picture);
    m_sheet->setPictureOver(m_picture);
    return true;
}

// The sheet and the picture keep their places and scales; the next updateItem scales the picture
// to the new width.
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
    // The release is given to m_tap first, whether or not there is a delegate.
    if (m_tap.ended(this, touch) && m_delegate) m_delegate->viewZiHistoryDidClick(this);
}

Sprite* UIViewZiHistory::getSheet() const {
    return m_sheet;
}
