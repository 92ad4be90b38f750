#pragma once
// One page of the app center's banner: a wide picture of a featured app over a placeholder cover.
// The picture is fetched through the per-run cache and its file decoded on a worker; it fills the
// item's width less the side margins and stands on the bottom edge. A picture from the network
// comes with a card flip. A picture that arrives while the item is off the stage is not shown
// then; it is put up when the item comes back. A tap (the touch may wander up to 3 points) tells
// the delegate.

#include <string>

#include "Classes/common/MCHttpRequest.h"
#include "Classes/common/ViewProperties.h"
#include "Classes/scene/ItemTap.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
class Texture2D;
class Touch;
}  // namespace engine
class TextureAsycLoad;
class UIViewHomeItemTop;
class UIViewLoadingAnimate;
class VideoInfo;

class UIViewHomeItemTopDelegate {
public:
    virtual ~UIViewHomeItemTopDelegate() = default;
    virtual void viewHomeItemTopDidClick(UIViewHomeItemTop* /*item*/) {}
};

class UIViewHomeItemTop : public engine::Layer,
                          public ViewProperties<UIViewHomeItemTopDelegate>,
                          public MCHttpRequestDelegate {
public:
    // Travel of a touch, in points, beyond which it is no tap.
    static constexpr float kTapSlop = 3.0f;
    static constexpr float kFlipSeconds = 0.3f;
    static constexpr const char* kPlaceholder = "ui/common/cover_defult.png";

    // At the rectangle's origin with its size, both cut to whole numbers.
    static UIViewHomeItemTop* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }
    ~UIViewHomeItemTop() override;

    void mcRequestFinish(MCHttpRequest* request, char* data, long length) override;
    void mcRequestFailed(MCHttpRequest* request) override;

    virtual VideoInfo* getVideoInfo() const { return m_videoInfo; }
    virtual void setVideoInfo(VideoInfo* info) { m_videoInfo = info; }  // retained

    // Requests the entry's picture, then keeps the entry.
    void updateItem(VideoInfo* info);
    void startParserPic(const char* url);
    // Shows the picture's texture (nothing while the item is off the stage).
    void loadTextureCallback(engine::Texture2D* texture);
    void textureAsycLoadCallback(TextureAsycLoad* loader, engine::Texture2D* texture);
    // Sizes the loader's pictures to what the item shows.
    void fitLoaderToItem();
    // Undoes what a card flip left on the picture (rotation, additional transform).
    void finish();

    engine::Sprite* getPlaceholder() const { return m_placeholder; }
    engine::Sprite* getPicture() const { return m_picture; }
    UIViewLoadingAnimate* getLoadingView() const { return m_loadingView; }
    MCHttpRequest* getPictureRequest() const { return m_pictureRequest; }
    TextureAsycLoad* getTextureLoader() const { return m_textureLoader; }
    bool isOffStage() const { return m_offStage; }

    // Space left free at each side of the picture; the owner writes it before the picture arrives.
    int sideMargin = 0;

    void onEnter() override;
    void onExit() override;

protected:
    UIViewHomeItemTop() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

private:
    engine::RefPtr<VideoInfo> m_videoInfo;
    engine::RefPtr<MCHttpRequest> m_pictureRequest;
    engine::Sprite* m_placeholder = nullptr;  // children
    engine::Sprite* m_picture = nullptr;
    UIViewLoadingAnimate* m_loadingView = nullptr;
    engine::RefPtr<TextureAsycLoad> m_textureLoader;
    ItemTap m_tap{kTapSlop};
    bool m_offStage = false;
    // The picture's file is in the cache but its texture was not shown (it came off stage).
    bool m_pictureFileReady = false;
    bool m_pictureShown = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
