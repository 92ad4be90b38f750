#pragma once
// The app: its launch handler (what the program does when it starts and when it goes to the
// background and comes back), the game state its screens share and what it keeps for its run (the
// game hub, which keeps the lesson view, the app center panel, the version checker). The app made
// last of those alive is the running one, whose state gameState() gives; a test makes a fresh one
// for a fresh state and fresh screens.

#include <functional>
#include <memory>

#include "Classes/GameState.h"
#include "engine/base/Ref.h"

class AppCheckVersion;
class WordSaver;
class MapLayer;
class MoreAppViewController;

class AppDelegate {
public:
    // `createView` makes the window when the director has none yet (given the title "My Game").
    explicit AppDelegate(std::function<void(const char* title)> createView = {});
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The running app (the one made last of those alive), null when there is none.
    static AppDelegate* running();
    GameState& getGameState() { return m_state; }
    // The game hub every hub scene borrows (it keeps the lesson view), and the app center panel
    // the main menu shows: each made on its first use and kept for the app's run.
    MapLayer* getHub();
    MoreAppViewController* getAppCenter();
    // The version checker of the run (the menu starts it, the settings and the hub ask it).
    AppCheckVersion* getVersionCheck();

    // Frame interval, bar heights, balance, ad and review flags, an empty cache, then the first
    // scene. Returns true.
    bool applicationDidFinishLaunching();
    // Stops the frame loop; nothing is saved and the audio is left as it is.
    void applicationDidEnterBackground();
    // Starts the frame loop again.
    void applicationWillEnterForeground();
    // Before the program closes, with the engine still up: the writings being saved are finished
    // and recorded (the lesson is not told any more).
    void applicationWillTerminate();

    // The saves of this run, from the launch to the end; nullptr outside it.
    WordSaver* wordSaver() const { return m_wordSaver.get(); }

private:
    friend AppDelegate& runningApp();
    std::function<void(const char*)> m_createView;
    GameState m_state;
    engine::RefPtr<MapLayer> m_hub;
    engine::RefPtr<MoreAppViewController> m_appCenter;
    engine::RefPtr<AppCheckVersion> m_versionCheck;
    AppDelegate* m_previous = nullptr;  // the app that ran before this one was made
    std::unique_ptr<WordSaver> m_wordSaver;
};

// The running app; without one (a tool or a benchmark that builds one screen) an app of its own,
// made at the first call, logged and kept for the process, stands in.
AppDelegate& runningApp();
