#pragma once
// Owns the running scene, the scene stack, the scheduler, the action manager, the event dispatcher
// and the renderer. The host (desktop main loop or a test) calls step(dt) once per frame:
// pending scene change, scheduler (timers, actions, main-thread queue), drawing, release-pool drain.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/CanvasFit.h"
#include "engine/scene/Redraw.h"

namespace engine {

class Scene;
class Scheduler;
class ActionManager;
class EventDispatcher;
class Renderer;

class Director {
public:
    static Director* getInstance();
    // The director when one exists, else nullptr (destructors that must not create one).
    static Director* getInstanceIfExists();
    // Tears the singleton down (tests): ends the scenes, drains the pool, drops the renderer.
    static void destroyInstance();

    // The host installs the renderer; its output size, the canvas, becomes the window size that
    // the app lays out on.
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer* getRenderer() const { return m_renderer.get(); }
    const Size& getWinSize() const { return m_winSize; }

    // The real window, in pixels, and where the canvas stands in it. The canvas keeps its size for
    // the run; a window of another size or shape shows it scaled to fit and centred.
    Size getFrameSize() const;
    // The host reports a new window size (resize, fullscreen): the next frame fits the same canvas
    // into it; the running scene is not touched.
    void setFrameSize(const Size& pixels);
    CanvasFit getCanvasFit() const;
    // A point in window pixels (origin bottom-left, y up) to canvas coordinates, as touches need.
    Vec2 convertWindowToCanvas(const Vec2& windowPoint) const;
    Size getVisibleSize() const { return m_winSize; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    void setWinSize(const Size& size) { m_winSize = size; }  // without a renderer (logic-only tests)

    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }

    // Scene changes take effect at the start of the next step: the old scene gets onExit (and
    // cleanup, except when a push covers it), the new one onEnter. The running scene is the one
    // entered last, so right after a change it is still the old one.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();  // ends the run when the stack empties
    Scene* getRunningScene() const { return m_runningScene; }
    // The scene a change asked for in this frame, to be entered at the next step; nullptr if none.
    Scene* getNextScene() const { return m_nextScene; }
    // True from a replace, push or pop until the next step shows the new scene: the screen on
    // view is on its way out, and new touches and key presses are not delivered to it.
    bool isChangingScene() const { return m_nextScene && m_nextScene != m_runningScene && m_runningScene; }
    size_t getSceneCount() const { return m_sceneStack.size(); }
    // Ends the run after this frame; the host then leaves its loop. The next step (or
    // destroyInstance) takes the scenes down.
    void end();
    bool isEnded() const { return m_ended; }

    // Frame loop control: while stopped, step() still runs the main-thread queue but no timers,
    // actions or drawing (the app is in the background).
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }

    // One frame of dt seconds. Deterministic: nothing reads the wall clock.
    void step(float dt);
    unsigned long getTotalFrames() const { return m_totalFrames; }

    // Frames only when something moves. When on, a step draws and presents a frame only when the
    // scene changed since the last drawn one (engine::sceneChanged: a node moved or changed its
    // look, a label or a picture changed, a touch or a key, a worker's result, a scene change, a
    // new window size, requestFrame; not what changes under a node that covers the window, see
    // Scene) or when a second has passed without one; otherwise it runs
    // timers and actions and presents nothing, and the window keeps its picture. Off by default:
    // every step draws, as the tests, the tour and the offscreen tools expect of their frames.
    void setDrawOnlyWhenChanged(bool on) { m_drawOnlyWhenChanged = on; }
    bool isDrawingOnlyWhenChanged() const { return m_drawOnlyWhenChanged; }
    // The next step draws, whatever changed (a window uncovered, a screenshot asked for).
    void requestFrame() { sceneChanged(); }
    // Frames drawn and presented since the director was made.
    unsigned long getDrawnFrames() const { return m_drawnFrames; }
    // A touch or a key came (the event dispatcher tells); seconds of frames since the last one.
    void noteInput() { m_sinceInput = 0; }
    float getSecondsSinceInput() const { return m_sinceInput; }
    // While frames are drawn only on change, endless ambient effects (particle systems without an
    // end) stop emitting once nobody has touched the screen for this long, so that a screen left
    // alone comes to rest; the next touch starts them again.
    static constexpr float kAmbientRestAfter = 10.0f;
    bool ambientAtRest() const { return m_drawOnlyWhenChanged && m_sinceInput >= kAmbientRestAfter; }
    // The longest a still screen goes without a frame, in seconds of frames.
    static constexpr float kStillFrameInterval = 1.0f;

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }

    Color4B clearColor{0, 0, 0, 255};

private:
    Director();
    ~Director();
    void applyPendingScene();
    void drawScene();
    void purge();

    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<EventDispatcher> m_eventDispatcher;
    Size m_winSize{1024, 768};
    double m_animationInterval = 1.0 / 60.0;
    Scene* m_runningScene = nullptr;  // retained
    Scene* m_nextScene = nullptr;     // held by the stack
    bool m_sendCleanupToScene = false;
    std::vector<Scene*> m_sceneStack;  // retained
    bool m_ended = false;
    bool m_purged = false;
    bool m_animating = true;
    unsigned long m_totalFrames = 0;
    bool m_drawOnlyWhenChanged = false;
    unsigned long m_drawnFrames = 0;
    bool m_drawnOnce = false;
    uint64_t m_changesAtDraw = 0;  // engine::sceneChangeCount() when the last frame was drawn
    float m_sinceDrawn = 0;        // seconds of frames since then
    float m_sinceInput = 0;
};

}  // namespace engine
