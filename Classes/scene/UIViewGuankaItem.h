#pragma once
// One thumbnail of the character grid: the character's thumbnail picture centred in a square touch
// area. A touch that begins inside it and ends inside it without having moved is a tap, reported
// to the delegate with the level index; a touch that moved is a drag and reports nothing.

#include <string>

#include "Classes/common/ViewProperties.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
class Touch;
}  // namespace engine
class UIViewGuankaItem;

class UIViewGuankaItemDelegate {
public:
    virtual ~UIViewGuankaItemDelegate() = default;
    virtual void viewGuankaItemClick(UIViewGuankaItem* /*item*/, int /*index*/) {}
};

class UIViewGuankaItem : public engine::Layer, public ViewProperties<UIViewGuankaItemDelegate> {
public:
    // Thumbnails of characters of the course.
    static constexpr int kTypeLevel = 1;

    // At the rectangle's origin with its size, both cut to whole numbers; empty and not clickable.
    static UIViewGuankaItem* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    virtual int getType() const { return m_type; }
    virtual void setType(int type) { m_type = type; }

    // For a level item: shows the thumbnail of course character `index` (arrayWords) and becomes
    // clickable. `text` is the level number as shown (index + 1); the thumbnail does not use it.
    // A missing picture leaves the picture empty; an index outside the course leaves the item
    // unclickable.
    void updateInfo(const std::string& text);
    // Whether a level item holds its thumbnail (on by default). Off, the picture is let go and
    // dropped from the texture cache when nothing else shows it; on again, it is loaded back. The
    // grid keeps only the pages near the one in sight this way.
    void setThumbnailShown(bool shown);
    bool isThumbnailShown() const { return m_thumbnailShown; }

    // The thumbnail's scale (set before updateInfo); u * 0.6 when never set.
    void setThumbnailScale(float scale) { m_thumbnailScale = scale; }
    engine::Sprite* getPicture() const { return m_picture; }
    bool isClickable() const { return m_clickable; }

protected:
    UIViewGuankaItem() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    bool isInside(engine::Touch* touch) const;
    void loadThumbnail();

    int m_type = 0;
    float m_thumbnailScale = 0;
    engine::Sprite* m_picture = nullptr;  // child
    bool m_clickable = false;
    bool m_thumbnailShown = true;
    bool m_moved = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
