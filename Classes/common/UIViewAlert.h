#pragma once
// The app's one dialog: a title, a scrolling message and a row of buttons on a box in the middle
// of the window, over a dimmed screen. Any button tells the delegate its position (0 first) and
// closes the dialog. Modal (see PopViewController). A screen with several dialogs tells them apart
// by the tag it gave each.

#include <string>
#include <vector>

#include "Classes/common/PopViewController.h"
#include "Classes/common/ViewProperties.h"
#include "engine/base/Array.h"
#include "engine/base/Types.h"

namespace engine {
class Label;
class LayerColor;
class Scale9Sprite;
}  // namespace engine
class UIViewAlert;
class UIViewText;

class UIViewAlertDelegate {
public:
    virtual ~UIViewAlertDelegate() = default;
    virtual void viewAlertClick(UIViewAlert* /*alert*/, int /*buttonIndex*/) {}
};

class UIViewAlert : public PopViewController, public ViewProperties<UIViewAlertDelegate> {
public:
    // `buttonTitles` holds ObjString titles, first button first. The caller sets a tag and the
    // delegate, then calls show().
    static UIViewAlert* create(const std::string& title, const std::string& message,
                               engine::Array* buttonTitles);
    static UIViewAlert* create(const std::string& title, const std::string& message,
                               const std::vector<std::string>& buttonTitles);
    virtual bool init(const std::string& title, const std::string& message, engine::Array* buttonTitles);

    void show() override;
    void close() override;

    virtual bool getIsAutoHide() const { return m_isAutoHide; }
    virtual void setIsAutoHide(bool autoHide) { m_isAutoHide = autoHide; }
    virtual int getType() const { return m_type; }
    virtual void setType(int type) { m_type = type; }

    engine::Scale9Sprite* getBox() const { return m_box; }
    engine::Label* getTitleLabel() const { return m_titleLabel; }
    UIViewText* getMessageView() const { return m_messageView; }
    engine::Array* getButtonTitles() const { return m_buttonTitles; }

protected:
    UIViewAlert() = default;
    void onButton(int index);

private:
    bool m_isAutoHide = false;
    int m_type = 0;
    engine::RefPtr<engine::Array> m_buttonTitles;
    engine::Scale9Sprite* m_box = nullptr;  // children of the dialog
    engine::LayerColor* m_dim = nullptr;
    engine::Label* m_titleLabel = nullptr;
    UIViewText* m_messageView = nullptr;
};
