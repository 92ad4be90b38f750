#pragma once
// The hub scene of one level: a transparent layer that borrows the process-wide hub (MapLayer) from
// the scene before it, has it host the current game's view for the level, and adds it. Every
// level opened (from the grid, the lesson's previous/next, the writing sheet) builds a new one.
//
// Also the way from the hub, the lesson and the writing sheet to the app's other screens (main
// menu, level grid, records browser): gotoScreen replaces the running scene with the screen's own
// scene, which that screen's file makes by defining the matching create...Scene function.

#include <functional>

#include "Classes/common/LayerEx.h"
#include "Classes/common/UIViewAlert.h"
#include "Classes/scene/AppCheckVersion.h"

namespace engine {
class Scene;
}

class GameViewController : public LayerEx, public AppCheckVersionDelegate, public UIViewAlertDelegate {
public:
    // A new scene holding a new hub layer for `level`.
    static engine::Scene* sceneWithLevel(int level);
    static GameViewController* createWithMap(int level);
    virtual bool initWithMap(int level);

    // Answers of the version check and of dialogs: nothing here.
    void appCheckVersionDidUpdate(AppCheckVersion*) override {}
    void appCheckVersionNoUpdate(AppCheckVersion*) override {}
    void appCheckVersionDidEnd(AppCheckVersion*) override {}
    void viewAlertClick(UIViewAlert*, int) override {}

protected:
    GameViewController() = default;
    bool init(int level) { return initWithMap(level); }
    template <typename T, typename... Args>
    friend T* engine::createAndInit(Args&&... args);
};

// The screens outside the hub.
enum class AppScreen { MainMenu, LevelSelect, ZiHistory };

// Replaces the running scene with a new scene of `screen`. When that screen does not exist in this
// build (its create function gives nullptr) the running scene stays, after a log line.
void gotoScreen(AppScreen screen);

// The screens' scenes. The records browser's is defined by its own file; until it is built, a weak
// default gives nullptr. (The app is a static library: the defining file must be linked in by some
// other use of it.)
engine::Scene* createMainMenuScene();
engine::Scene* createLevelSelectScene();
engine::Scene* createZiHistoryScene();

namespace detail {
// Hears every gotoScreen request first (tests); when it returns true the request is taken as done
// and no scene is made. nullptr removes it.
void setScreenObserver(std::function<bool(AppScreen)> observer);
}  // namespace detail
