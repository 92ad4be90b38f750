/*
 * Builds touch listeners from a view's callbacks and registers them with the event dispatcher.
 * Making and registering are separate steps, so a view can keep one listener and put it back each
 * time it enters the stage.
 */
#include "Classes/common/ViewTouch.h"

#include <utility>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"

using namespace engine;

EventListenerTouchOneByOne* makeViewTouchListener(std::function<bool(Touch*)> began,
                                                  std::function<void(Touch*)> moved,
                                                  std::function<void(Touch*)> ended,
                                                  std::function<void(Touch*)> cancelled) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = std::move(began);
    listener->onTouchMoved = std::move(moved);
    listener->onTouchEnded = std::move(ended);
    listener->onTouchCancelled = std::move(cancelled);
    return listener;
}

void listenOnStage(Node* view, EventListener* listener) {
    // Null is tested before isRegistered is called; the second test keeps a repeated onEnter from
    // adding the same listener twice.
    if (listener && !listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, view);
}
