#pragma once
// One bubble of the records browser's row: a day (its label) or a character (its thumbnail) on a
// blue or white bubble picture, with a selection overlay. A touch that begins and ends inside it
// without moving is a tap, told to the delegate.

#include <string>

#include "Classes/common/ViewProperties.h"
#include "Classes/scene/ListTap.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Sprite;
class Touch;
}  // namespace engine
class PicInfo;
class UIViewHistoryDate;

class UIViewHistoryDateDelegate {
public:
    virtual ~UIViewHistoryDateDelegate() = default;
    virtual void viewHistoryDateDidClick(UIViewHistoryDate* /*bubble*/) {}
};

class UIViewHistoryDate : public engine::Layer, public ViewProperties<UIViewHistoryDateDelegate> {
public:
    enum ColorType { kColorBlue = 0, kColorWhite = 2 };
    enum SortType { kSortByDate = 0, kSortByZi = 1 };

    // At the rectangle's origin with its size, both cut to whole numbers.
    static UIViewHistoryDate* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }
    // Size, frame and position again.
    void updateFrame(const engine::Rect& rect);

    // 0 shows the day's label, 1 the character's thumbnail.
    void setSortType(int type);
    int getSortType() const { return m_sortType; }
    // The bubble pictures: 0 blue, 2 white.
    void setColorType(int type);
    int getColorType() const { return m_colorType; }
    void selectItem(bool selected);
    bool isSelected() const { return m_selected; }
    // Shows a bubble entry: by character the thumbnail of its newest record (the entry's thumb),
    // by date the day, without its year in this year (for 2014/5月3日 the label reads 5月3日) and
    // with it, on a line above, in another (2013年 over 5月3日).
    void updateItem(PicInfo* entry);
    // The label for a date column's text ("" when it holds no "/").
    static std::string labelOfDate(const std::string& date, int thisYear);

    engine::Sprite* getUpSprite() const { return m_up; }
    engine::Sprite* getDownSprite() const { return m_down; }
    engine::Sprite* getThumbSprite() const { return m_thumb; }
    engine::Label* getDateLabel() const { return m_label; }
    // The picture the up sprite shows now.
    const std::string& getUpPicture() const { return m_upPicture; }

protected:
    UIViewHistoryDate() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void setUpPicture(const std::string& path);

    int m_sortType = kSortByDate;
    int m_colorType = kColorBlue;
    bool m_selected = false;
    std::string m_upPicture;
    engine::Sprite* m_up = nullptr;  // children
    engine::Sprite* m_down = nullptr;
    engine::Sprite* m_thumb = nullptr;
    engine::Label* m_label = nullptr;
    ListTap m_tap;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;
};
