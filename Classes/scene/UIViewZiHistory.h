#pragma once
// One picture of handwriting in the records browser's grid: the saved writing, cut to the store's
// display rectangle, over a small writing sheet. The saved writing is decoded on a worker (a
// window-sized picture takes tens of milliseconds) and shown when it is in. A touch that begins and ends
// inside it without moving is a tap, told to the delegate; a drag scrolls the grid and opens nothing.

#include "Classes/common/ViewProperties.h"
#include "Classes/scene/ListTap.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
class Texture2D;
class Touch;
}  // namespace engine
class PicInfo;
class TextureAsycLoad;
class UIViewZiHistory;

class UIViewZiHistoryDelegate {
public:
    virtual ~UIViewZiHistoryDelegate() = default;
    virtual void viewZiHistoryDidClick(UIViewZiHistory* /*picture*/) {}
};

class UIViewZiHistory : public engine::Layer, public ViewProperties<UIViewZiHistoryDelegate> {
public:
    // At the rectangle's origin with its size, both cut to whole numbers.
    static UIViewZiHistory* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }
    void updateFrame(const engine::Rect& rect);

    // Shows record->ziHistory cut to the display rectangle, as wide as the view, once it is
    // decoded (a later frame). A picture that cannot be read leaves the view empty.
    void updateItem(PicInfo* record);
    // True while this view's picture is being decoded.
    bool isPictureLoading() const;

    ~UIViewZiHistory() override;

    engine::Sprite* getPicture() const { return m_picture; }
    engine::Sprite* getSheet() const;

protected:
    UIViewZiHistory() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void pictureLoaded(TextureAsycLoad* loader, engine::Texture2D* texture);

    class Sheet;
    Sheet* m_sheet = nullptr;  // children
    engine::Sprite* m_picture = nullptr;
    ListTap m_tap;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
    engine::RefPtr<TextureAsycLoad> m_loader;
    engine::Rect m_displayRect;
};
