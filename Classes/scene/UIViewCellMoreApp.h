#pragma once
// One row of the app center's list: a fixed number of app items side by side, made anew for the
// entries of every row it shows. Taps on its items go to the row's delegate with the entry's
// index. The row takes no touches itself, so the list behind it scrolls.

#include "Classes/common/ViewProperties.h"
#include "Classes/scene/UIViewAppItem.h"
#include "engine/base/Array.h"
#include "engine/base/Types.h"
#include "engine/ui/Control.h"

class UIViewCellMoreApp;

class UIViewCellMoreAppDelegate {
public:
    virtual ~UIViewCellMoreAppDelegate() = default;
    virtual void viewCellMoreAppDidClick(UIViewCellMoreApp* /*row*/, UIViewAppItem* /*item*/, int /*index*/) {
    }
};

class UIViewCellMoreApp : public engine::Control,
                          public ViewProperties<UIViewCellMoreAppDelegate>,
                          public UIViewAppItemDelegate {
public:
    // At the rectangle's origin (anchor (0, 0)) with its size, both cut to whole numbers.
    static UIViewCellMoreApp* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }

    void viewAppItemDidClick(UIViewAppItem* item) override;
    // Items this row shows (the last row of a list may show fewer than fit).
    virtual int getCellItemTotal() const { return m_cellItemTotal; }
    virtual void setCellItemTotal(int total) { m_cellItemTotal = total; }
    // Items that fit side by side.
    virtual int getCellItemNum() const { return m_cellItemNum; }
    virtual void setCellItemNum(int num) { m_cellItemNum = num; }

    // Drops the items shown (and their icon requests) and makes items for entries
    // row * items-per-row onwards, as many as the row shows. `entries` holds VideoInfo.
    void updateItem(int row, engine::Array* entries);

    engine::Array* getItems() const { return m_items; }  // UIViewAppItem, left to right

protected:
    UIViewCellMoreApp() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
    bool onTouchBegan(engine::Touch*) override { return false; }

private:
    int m_cellItemTotal = 0;
    int m_cellItemNum = 0;
    engine::RefPtr<engine::Array> m_items;
};
