#pragma once
// A text box in the app's font: type 0 scrolls its text vertically (the first line shows first),
// type 1 is a fixed label that cuts the text to what fits. Text is broken into lines by the app's
// text model (TextUtil.h).

#include <string>

#include "Classes/common/AppFont.h"
#include "Classes/common/ViewProperties.h"
#include "engine/base/Types.h"
#include "engine/ui/Control.h"

namespace engine {
class Label;
class Layer;
class ScrollView;
}  // namespace engine

class UIViewTextDelegate {
public:
    virtual ~UIViewTextDelegate() = default;
};

class UIViewText : public engine::Control, public ViewProperties<UIViewTextDelegate> {
public:
    enum Type { kTypeScrolling = 0, kTypeLabel = 1 };

    // At the frame's origin (cut to whole numbers) with its size; anchor (0, 0).
    static UIViewText* createWithFrame(const engine::Rect& rect, int type);
    bool initWithFrame(const engine::Rect& rect, int type);
    bool init(const engine::Rect& rect, int type) { return initWithFrame(rect, type); }

    virtual int getType() const { return m_type; }
    virtual void setType(int type) { m_type = type; }

    void setFontSize(int size);
    int getFontSize() const { return m_fontSize; }
    void setText(const std::string& text);

    engine::Label* getLabel() const { return m_label; }
    // The height a scrolling text box of this width needs to show `text` at `fontSize` whole.
    static int scrollingTextHeight(const std::string& text, int width, int fontSize);
    engine::ScrollView* getScrollView() const { return m_scrollView; }  // type 0 only
    engine::Layer* getContainer() const { return m_container; }         // type 0 only

    static constexpr const char* kFont = kAppFont;

protected:
    UIViewText() = default;
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
    // The text only shows (and scrolls through its own scroll view); other touches pass through.
    bool onTouchBegan(engine::Touch*) override { return false; }

private:
    int m_type = kTypeScrolling;
    int m_fontSize = 0;
    engine::Label* m_label = nullptr;            // child of the container (type 0) or of the view
    engine::ScrollView* m_scrollView = nullptr;  // child
    engine::Layer* m_container = nullptr;        // inside the scroll view
};
