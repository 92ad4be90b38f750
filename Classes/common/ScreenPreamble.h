#pragma once
// What the full-window screens set up first: the background picture, the sparkles over it and the
// back key. Each piece is added to the screen in the order it is called, so a screen may put its own
// nodes between them.

#include <functional>
#include <string>

// The sparkles every screen shows, and the background of the screens other than the menu.
constexpr const char* kScreenSparkles = "ui/main_bg_effect2.plist";
constexpr const char* kScreenBackground = "ui/common/GK_beijing.png";

namespace engine {
class EventListenerKeyboard;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace engine

// The picture as a sprite covering the whole window (its aspect ratio kept, see setNodeCoverWin),
// anchored at its bottom-left corner, added to `screen`. A missing picture gives an empty sprite.
engine::Sprite* addCoverBackground(engine::Node* screen, const std::string& picture);

// The particle system read from `plist`, placed at the window's centre, added to `screen`.
engine::ParticleSystem* addCentredSparkles(engine::Node* screen, const std::string& plist);

// A keyboard listener on `screen` (scene-graph priority) that calls `onBack` when the back key is
// released; `swallow` keeps the key from the screens below. The dispatcher keeps the listener; the
// screen may hold it too, to remove it later.
engine::EventListenerKeyboard* listenForBackKey(engine::Node* screen, std::function<void()> onBack,
                                                bool swallow = false);
