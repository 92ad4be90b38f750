#pragma once
// A modal panel: show() puts it on top of the running scene, where a swallowing touch listener
// takes every touch that the panel's own controls (drawn above it) do not, so nothing under the
// panel is reached. close() takes it off again; a closed panel may be shown again. A panel that
// paints the whole window with an opaque background hides the screen under it: the scene then
// neither draws that screen nor draws a frame for what moves in it.

#include "Classes/common/LayerEx.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"

class PopViewController;

class PopViewControllerDelegate {
public:
    virtual ~PopViewControllerDelegate() = default;
    virtual void popViewControllerDidShow(PopViewController* /*panel*/) {}
    virtual void popViewControllerDidClose(PopViewController* /*panel*/) {}
};

class PopViewController : public LayerEx {
public:
    static PopViewController* create();
    bool init() override;

    virtual PopViewControllerDelegate* getDelegatePop() const { return m_delegatePop; }
    virtual void setDelegatePop(PopViewControllerDelegate* delegate) {
        m_delegatePop = delegate;
    }  // not owned
    // Moves the panel on top of the running scene (from wherever it was) and tells the delegate.
    virtual void show();
    // Takes the panel off the scene and tells the delegate; nothing when already closed. The panel
    // stays alive until the end of the frame, so a button of the panel may close it.
    virtual void close();
    bool isClosed() const { return m_closed; }

    void onEnter() override;
    // True while the panel is up and its window background shows opaque (see setWindowBackground).
    bool coversWindow() const override;

protected:
    PopViewController() = default;
    // The panel's window-sized opaque layer, one of its children: while it shows, the screen under
    // the panel is hidden.
    void setWindowBackground(engine::Node* background) { m_windowBackground = background; }
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);

private:
    PopViewControllerDelegate* m_delegatePop = nullptr;
    bool m_closed = true;
    engine::Node* m_windowBackground = nullptr;  // a child
    engine::RefPtr<engine::EventListenerTouchOneByOne> m_modalListener;
};
