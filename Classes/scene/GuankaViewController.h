#pragma once
// The character grid: every character of the course as a thumbnail, 25 to a page, the pages side
// by side on a surface the child drags in both directions. A tap on a thumbnail opens that level
// in the game hub; a touch that dragged the surface opens nothing. The back button and the back
// key return to the main menu. Built anew each time it is shown.

#include "Classes/common/LayerEx.h"
#include "Classes/scene/UIViewGuankaPage.h"
#include "engine/base/Array.h"
#include "engine/ui/ScrollView.h"

namespace engine {
class ControlButton;
class Scene;
}  // namespace engine

class GuankaViewController : public LayerEx,
                             public engine::ScrollViewDelegate,
                             public UIViewGuankaPageDelegate {
public:
    // A new scene holding a new grid.
    static engine::Scene* scene();
    static GuankaViewController* create();
    bool init() override;

    void viewGuankaPageItemClick(UIViewGuankaPage* page, UIViewGuankaItem* item, int index) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    // Replaces the running scene with the hub scene of the selected level.
    void gotoGame();
    // Replaces the running scene with the main menu.
    void goBack();

    engine::ScrollView* getScrollView() const { return m_scrollView; }
    engine::ControlButton* getBackButton() const { return m_backButton; }
    engine::Array* getPages() const { return m_pages; }  // UIViewGuankaPage, left to right
    int getSelectedLevel() const { return m_selectedLevel; }
    bool isScrolled() const { return m_scrolled; }

protected:
    GuankaViewController() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    void buildPages();
    void setInitialOffset();

    engine::ScrollView* m_scrollView = nullptr;     // child
    engine::ControlButton* m_backButton = nullptr;  // child
    engine::RefPtr<engine::Array> m_pages;
    engine::Size m_pageSize;
    int m_selectedLevel = 0;
    bool m_scrolled = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_touchListener;
    engine::RefPtr<engine::EventListenerKeyboard> m_keyListener;
};
