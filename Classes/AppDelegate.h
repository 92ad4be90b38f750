#pragma once
// The app: its launch handler (what the program does when it starts and when it goes to the
// background and comes back) and the game state its screens share. The app made last of those
// alive is the running one, whose state gameState() gives; a test makes a fresh one for a fresh
// state.

#include <functional>

#include "Classes/GameState.h"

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

    // Frame interval, bar heights, balance, ad and review flags, an empty cache, then the first
    // scene. Returns true.
    bool applicationDidFinishLaunching();
    // Stops the frame loop; nothing is saved and the audio is left as it is.
    void applicationDidEnterBackground();
    // Starts the frame loop again.
    void applicationWillEnterForeground();

private:
    std::function<void(const char*)> m_createView;
    GameState m_state;
    AppDelegate* m_previous = nullptr;  // the app that ran before this one was made
};
