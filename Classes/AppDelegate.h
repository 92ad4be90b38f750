#pragma once
// The app's launch handler: what the program does when it starts and when it goes to the
// background and comes back.

#include <functional>

class AppDelegate {
public:
    // `createView` makes the window when the director has none yet (given the title "My Game").
    explicit AppDelegate(std::function<void(const char* title)> createView = {});

    // Frame interval, bar heights, balance, ad and review flags, an empty cache, then the first
    // scene. Returns true.
    bool applicationDidFinishLaunching();
    // Stops the frame loop; nothing is saved and the audio is left as it is.
    void applicationDidEnterBackground();
    // Starts the frame loop again.
    void applicationWillEnterForeground();

private:
    std::function<void(const char*)> m_createView;
};
