/*
 * Runs the frame loop and owns the scene stack. Pushing, replacing and popping only edit the stack
 * and note the next scene; step makes the switch at its start, then runs actions and timers, draws
 * if needed and empties the autorelease pool. The stack and the running scene each hold their own
 * reference, so a scene taken off the stack lives on until the switch. Ending the run sets a flag
 * that the following step acts on.
 */
#include "engine/scene/Director.h"

#include <climits>

#include "engine/action/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"

namespace engine {

namespace {
Director* g_director = nullptr;
}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

// Null before the first getInstance and during teardown, where getInstance would create a second
// director.
Director* Director::getInstanceIfExists() {
    return g_director;
}

void Director::destroyInstance() {
    if (!g_director) return;
    Director* d = g_director;
    d->purge();
    // Emptied while the director can still be found, so nodes let go by the purge can reach its
    // managers.
    AutoreleasePool::getInstance().clear();
    // From here on, nodes released by the managers' destructors find no director to unregister from.
    g_director = nullptr;
    delete d;
    AutoreleasePool::getInstance().clear();
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actionManager(std::make_unique<ActionManager>()),
      m_eventDispatcher(std::make_unique<EventDispatcher>()) {
    // Actions advance before timers, so a timer sees this frame's action results.
    ActionManager* actions = m_actionManager.get();
    // The lowest possible priority value puts the actions first in the scheduler's update.
    m_scheduler->scheduleUpdate(actions, INT_MIN, false, [actions](float dt) { actions->update(dt); });
}

Director::~Director() {
    // Listeners and timers may hold the last references to nodes; those nodes must not reach back
    // into managers being destroyed, hence the order: dispatcher, actions, scheduler.
    m_eventDispatcher.reset();
    m_actionManager.reset();
    m_scheduler.reset();
    m_renderer.reset();
}

// A renderer that reports an empty output leaves the canvas size as it was.
void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    m_renderer = std::move(renderer);
    if (m_renderer) {
        Size out = m_renderer->getOutputSize();
        if (out.width > 0 && out.height > 0) m_winSize = out;
    }
}

Size Director::getFrameSize() const {
    return m_renderer ? m_renderer->getWindowSize() : m_winSize;
}

// The canvas size stays the same and only its place in the window moves. The change is reported so
// that a still scene is drawn again with its new margins.
void Director::setFrameSize(const Size& pixels) {
    if (pixels.width < 1 || pixels.height < 1) return;
    if (m_renderer) m_renderer->setWindowSize(pixels);
    sceneChanged();
}

CanvasFit Director::getCanvasFit() const {
    return CanvasFit::of(m_winSize, getFrameSize());
}

Vec2 Director::convertWindowToCanvas(const Vec2& windowPoint) const {
    return getCanvasFit().toCanvas(windowPoint);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!m_sceneStack.empty()) {
        log("Director::runWithScene: a scene already runs; replacing it");
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (m_sceneStack.empty()) {
        pushScene(scene);
        return;
    }
    if (scene == m_sceneStack.back()) return;
    // Retained before the old scene is released, in case that one holds the last other reference
    // to it.
    scene->retain();
    m_sceneStack.back()->release();
    m_sceneStack.back() = scene;
    m_sendCleanupToScene = true;
    m_nextScene = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    m_sceneStack.push_back(scene);
    // The covered scene stays on the stack to be returned to, so it gets onExit but no cleanup.
    m_sendCleanupToScene = false;
    m_nextScene = scene;
}

void Director::popScene() {
    if (m_sceneStack.empty()) return;
    Scene* top = m_sceneStack.back();
    m_sceneStack.pop_back();
    // m_nextScene holds no reference of its own, so it must be cleared before the release below
    // can free the scene.
    if (top == m_nextScene) m_nextScene = nullptr;
    top->release();
    if (m_sceneStack.empty()) {
        end();
        return;
    }
    m_sendCleanupToScene = true;
    m_nextScene = m_sceneStack.back();
}

void Director::end() {
    m_ended = true;
}

// The pending scene is cleared before the callbacks run, so a scene requested from onExit or
// onEnter waits for the next step. The new scene is retained first because those callbacks may
// take it off the stack. A push undone by a pop before the step ends up at the running scene
// again, and nothing happens.
void Director::applyPendingScene() {
    if (!m_nextScene) return;
    Scene* next = m_nextScene;
    m_nextScene = nullptr;
    if (next == m_runningScene) return;
    next->retain();
    if (m_runningScene) {
        Scene* old = m_runningScene;
        m_runningScene = nullptr;
        if (old->isRunning()) old->onExit();
        if (m_sendCleanupToScene) old->cleanup();
        old->release();
    }
    m_runningScene = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::drawScene() {
    if (!m_renderer) return;
    m_renderer->beginFrame(clearColor);
    if (m_runningScene) m_runningScene->visit(*m_renderer, AffineTransform::IDENTITY, 255);
    m_renderer->endFrame();
}

void Director::step(float dt) {
    if (m_ended) {
        if (!m_purged) purge();
        AutoreleasePool::getInstance().clear();
        return;
    }
    Scene* before = m_runningScene;
    applyPendingScene();
    const bool sceneReplaced = before && m_runningScene != before;
    if (m_animating) {
        m_sinceInput += dt;
        m_scheduler->update(dt);
        m_sinceDrawn += dt;
        // Compared after the scheduler has run, so what actions and timers changed is drawn in
        // this same step. Without changes, a frame is still drawn once kStillFrameInterval has
        // passed.
        const bool changed =
            !m_drawnOnce || m_runningScene != before || sceneChangeCount() != m_changesAtDraw;
        if (!m_drawOnlyWhenChanged || changed || m_sinceDrawn >= kStillFrameInterval) {
            // A callback may have ended the run; the scenes stay until the next step.
            drawScene();
            ++m_drawnFrames;
            m_drawnOnce = true;
            m_sinceDrawn = 0;
            // What the drawing itself changes (pens consumed, targets drawn into) is in this frame.
            m_changesAtDraw = sceneChangeCount();
        }
        ++m_totalFrames;
    } else {
        // While not animating, work queued for the main thread still runs, but no time passes for
        // timers and nothing is drawn.
        m_scheduler->runMainThreadQueue();
    }
    AutoreleasePool::getInstance().clear();
    // Once the old scene's nodes are gone, the pictures only the cache still holds go too.
    if (sceneReplaced) TextureCache::getInstance()->removeUnusedTextures();
}

// Just the running scene gets onExit and cleanup; stacked ones are released. The members are
// emptied before the calls, so code run by them finds no scene left to pop, and a second purge
// finds nothing to do.
void Director::purge() {
    m_purged = true;
    m_nextScene = nullptr;
    if (m_runningScene) {
        Scene* old = m_runningScene;
        m_runningScene = nullptr;
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    std::vector<Scene*> stack;
    stack.swap(m_sceneStack);
    for (Scene* s : stack) s->release();
}

}  // namespace engine
