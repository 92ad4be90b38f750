#pragma once
// One row of the records browser's grid: up to four pictures of handwriting side by side with
// equal gaps. A tap on a picture is passed on with the row and the picture's record index.

#include "Classes/common/ViewProperties.h"
#include "Classes/scene/UIViewZiHistory.h"
#include "engine/base/Array.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Layer.h"

class UIViewCellZiHistory;

class UIViewCellZiHistoryDelegate {
public:
    virtual ~UIViewCellZiHistoryDelegate() = default;
    virtual void viewCellZiHistoryDidClick(UIViewCellZiHistory* /*row*/, UIViewZiHistory* /*picture*/,
                                           int /*index*/) {}
};

class UIViewCellZiHistory : public engine::Layer,
                            public ViewProperties<UIViewCellZiHistoryDelegate>,
                            public UIViewZiHistoryDelegate {
public:
    // At the rectangle's origin with its size, both cut to whole numbers.
    static UIViewCellZiHistory* createWithFrame(const engine::Rect& rect);
    virtual bool initWithFrame(const engine::Rect& rect);
    bool init(const engine::Rect& rect) { return initWithFrame(rect); }
    void updateFrame(const engine::Rect& rect);

    // Pictures in a full row / in this row.
    void setCellItemNum(int n) { m_cellItemNum = n; }
    int getCellItemNum() const { return m_cellItemNum; }
    void setCellItemTotal(int n) { m_cellItemTotal = n; }
    int getCellItemTotal() const { return m_cellItemTotal; }
    // Rebuilds the pictures of row `row` from `records` (PicInfo, the whole grid's list).
    void updateItem(int row, engine::Array* records);

    void viewZiHistoryDidClick(UIViewZiHistory* picture) override;

    engine::Array* getPictures() const { return m_pictures; }  // UIViewZiHistory, left to right
    // True while a picture of the row is being decoded.
    bool isLoading() const;

protected:
    UIViewCellZiHistory() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    int m_cellItemTotal = 0;
    int m_cellItemNum = 4;
    engine::RefPtr<engine::Array> m_pictures;
};
