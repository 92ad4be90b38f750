#pragma once
// The scene a screen is shown in.

#include "engine/scene/Scene.h"

// A new scene holding a new `Screen` (Screen::create()); an empty scene when the screen cannot be
// made.
template <typename Screen>
engine::Scene* sceneWithScreen() {
    engine::Scene* scene = engine::Scene::create();
    if (Screen* screen = Screen::create()) scene->addChild(screen);
    return scene;
}
