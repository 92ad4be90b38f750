#pragma once
// One app of the app center's list: its icon (fetched through the per-run cache, shown with a card
// flip when it came from the network), its name cut to the title's width and its description. A
// tap (a touch that begins and ends on the item with no move event in between) tells the
// delegate. The item does not keep the entry: its index names it.

#include <string>

#include "Classes/common/MCHttpRequest.h"
#include "Classes/common/ViewProperties.h"
#include "Classes/scene/ItemTap.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/render/AsyncImageLoader.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Sprite;
class Touch;
}  // namespace engine
class UIViewAppItem;
class UIViewLoadingAnimate;
class UIViewText;
class VideoInfo;

class UIViewAppItemDelegate {
public:
    virtual ~UIViewAppItemDelegate() = default;
    virtual void viewAppItemDidClick(UIViewAppItem* /*item*/) {}
};

class UIViewAppItem : public engine::Layer,
                      public ViewProperties<UIViewAppItemDelegate>,
                      public MCHttpRequestDelegate {
public:
    // At the rectangle's origin with its size, both cut to whole numbers.
    static UIViewAppItem* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }
    ~UIViewAppItem() override;

    void mcRequestFinish(MCHttpRequest* request, char* data, long length) override;
    void mcRequestFailed(MCHttpRequest* request) override;

    // Icon, name and description of the entry.
    void updateItem(VideoInfo* info);
    // Requests the icon (dropping the request still held). An icon from the cache is set during
    // the call; otherwise the icon hides and the spinner runs until the answer.
    void startParserPic(const char* url);
    void stopHttpRequest();
    // Undoes what a card flip left on the icon (rotation, additional transform).
    void finish();
    // Sets the decoded icon (turning it over unless it came from the cache).
    void showIcon(engine::Texture2D* texture, bool fromCache);

    engine::Sprite* getIcon() const { return m_icon; }
    engine::Label* getTitleLabel() const { return m_titleLabel; }
    UIViewText* getDetailView() const { return m_detailView; }
    UIViewLoadingAnimate* getLoadingView() const { return m_loadingView; }
    MCHttpRequest* getIconRequest() const { return m_iconRequest; }
    int getIconColumnWidth() const { return m_iconColumnWidth; }
    int getTitleSize() const { return m_titleSize; }
    int getDetailSize() const { return m_detailSize; }

    void onEnter() override;
    void onExit() override;

    static constexpr float kFlipSeconds = 0.3f;

protected:
    UIViewAppItem() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

private:
    engine::Label* m_titleLabel = nullptr;  // children
    UIViewText* m_detailView = nullptr;
    engine::Sprite* m_icon = nullptr;
    UIViewLoadingAnimate* m_loadingView = nullptr;
    engine::RefPtr<MCHttpRequest> m_iconRequest;
    engine::AsyncImageLoader::Ticket m_iconDecode;
    int m_iconColumnWidth = 0;
    int m_titleSize = 0;
    int m_detailSize = 0;
    // Any move at all on the item makes the touch a drag of the list, not a tap.
    ItemTap m_tap{ItemTap::kAnyMove};
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
