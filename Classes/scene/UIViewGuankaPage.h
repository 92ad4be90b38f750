#pragma once
// One page of the character grid: the path picture with a thumbnail on each of its stations. The
// stations come from the station file (the same for every page, in level order); the first
// station of page p holds level pageTotalMax * p. A station file that is missing or unreadable
// gives a page without thumbnails.

#include <string>

#include "Classes/common/ViewProperties.h"
#include "Classes/scene/UIViewGuankaItem.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}
class UIViewGuankaPage;

class UIViewGuankaPageDelegate {
public:
    virtual ~UIViewGuankaPageDelegate() = default;
    virtual void viewGuankaPageItemClick(UIViewGuankaPage* /*page*/, UIViewGuankaItem* /*item*/,
                                         int /*index*/) {}
};

class UIViewGuankaPage : public engine::Layer,
                         public ViewProperties<UIViewGuankaPageDelegate>,
                         public UIViewGuankaItemDelegate {
public:
    // The page's design: the usual landscape page, an upright one whose road runs down a portrait
    // window, or a wide, low one of three rows for a window too low for the usual page's pads.
    enum class Shape { Landscape, Portrait, Wide };
    static Shape pageShape();
    // The path picture and the station file of the grid for the window: for the usual page the
    // large set when the window is more than 768 high; the other shapes come in the large set only.
    static std::string pathPicture();
    // 1 for a large path picture, 0.5 for a small one: a pad is kStationPadDiameter * this.
    static float pictureUnit();
    // The height kept free above the pages for the back button's bar: in portrait the pages lie
    // under it; in landscape (0) the bar stands over the page as it always has.
    static int topBarShare();
    static std::string stationFile();
    // The path picture is shown scaled to fit the window whole (never enlarged beyond the window:
    // a page is at most one window); its stations and thumbnails scale with it.
    static float pageScale();
    // The page's size on the window: the path picture's size times pageScale(), whole points.
    static engine::Size pageSize();
    // Diameter of a station's round pad on a large path picture: the whole pad takes the tap.
    static constexpr float kStationPadDiameter = 168;
    // The stations of a station file as ObjPoint (x from the page's left edge, y from its top
    // edge); an empty array when the file is missing or is not the expected JSON.
    static engine::Array* readStations(const std::string& file);

    // At the rectangle's origin with its size, both cut to whole numbers; reads the stations and
    // shows the path picture.
    static UIViewGuankaPage* createWithFrame(const engine::Rect& rect, int type);
    virtual bool initWithFrame(const engine::Rect& rect, int type);
    bool init(const engine::Rect& rect, int type) { return initWithFrame(rect, type); }

    // Puts a thumbnail on each station, as many as the page holds items (and stations). The
    // pictures are loaded only while the page is near the window (see update).
    void updateItemGuanka();
    // Whether the page's thumbnails are loaded.
    bool areThumbnailsShown() const { return m_thumbnailsShown; }
    // Loads the thumbnails once the page comes within one page of the window, and lets them go
    // (out of the texture cache too) once it is further away, so a long course keeps a few pages'
    // pictures in memory, not all of them.
    void update(float dt) override;
    void onEnter() override;
    // ObjPoint stations, scaled as the page is (x from its left edge, y from its top edge).
    engine::Array* getPointsArray() const { return m_points; }
    engine::Array* getItems() const { return m_items; }  // UIViewGuankaItem, station order

    void viewGuankaItemClick(UIViewGuankaItem* item, int index) override;

    virtual int getNumOfItem() const { return m_numOfItem; }
    virtual void setNumOfItem(int n) { m_numOfItem = n; }
    virtual int getPageTotalMax() const { return m_pageTotalMax; }
    virtual void setPageTotalMax(int n) { m_pageTotalMax = n; }
    virtual int getRowNums() const { return m_rowNums; }
    virtual void setRowNums(int n) { m_rowNums = n; }
    virtual int getColumnNums() const { return m_columnNums; }
    virtual void setColumnNums(int n) { m_columnNums = n; }
    virtual int getItemWidth() const { return m_itemWidth; }
    virtual void setItemWidth(int w) { m_itemWidth = w; }
    virtual int getItemHeight() const { return m_itemHeight; }
    virtual void setItemHeight(int h) { m_itemHeight = h; }
    virtual int getType() const { return m_type; }
    virtual void setType(int type) { m_type = type; }

    static constexpr int kPageTotalMax = 25;

protected:
    UIViewGuankaPage() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    int m_numOfItem = 0;
    int m_pageTotalMax = kPageTotalMax;
    int m_rowNums = 0, m_columnNums = 0;
    int m_itemWidth = 0, m_itemHeight = 0;
    int m_type = 0;
    float m_thumbnailScale = 0;
    bool m_thumbnailsShown = false;
    engine::RefPtr<engine::Array> m_points;
    engine::RefPtr<engine::Array> m_items;
    engine::Sprite* m_path = nullptr;  // child
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_listener;

    bool isNearWindow() const;
    void showThumbnails(bool shown);
};
