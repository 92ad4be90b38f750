#pragma once
// The desktop host: SDL window (or the offscreen renderer with --headless), the event loop, the
// mouse as one finger, Escape/Backspace as the back key, minimise/restore as background and
// foreground, and the frame loop at the director's animation interval. The window can be resized
// and made fullscreen (F11): the canvas keeps its size and is shown scaled to fit, letterboxed,
// and the mouse is mapped through the same fit. The wheel scrolls the list under the pointer.

#include <functional>
#include <memory>
#include <string>

#include "desktop/CommandLine.h"
#include "desktop/InstanceLock.h"

namespace engine {
class SdlEventPump;
}

namespace lianzi::desktop {

class DesktopApp {
public:
    explicit DesktopApp(Options options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // The running app (nullptr outside run()).
    static DesktopApp* current();

    // Sets up the back ends, runs the first scene and loops until the director ends. Exit status.
    int run();

    // The same in steps, for tests: start() sets up and runs the first scene, pumpEvents()
    // handles the SDL events waiting as the window loop does once a frame (a quit ends the
    // director), stop() tears down as run() does at its end.
    bool start();
    void pumpEvents();
    void stop();

    const Options& options() const { return m_options; }
    const std::string& resourcesDir() const { return m_resourcesDir; }
    const std::string& dataDir() const { return m_dataDir; }
    const std::string& cacheDir() const { return m_cacheDir; }

    // Called when the window is minimised / restored (the app sets them; by default the frame loop
    // stops and starts).
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;
    // Called as the run ends, however it ends, while the engine is still up.
    std::function<void()> onTerminate;

private:
    bool setUp();
    bool begin();
    void end();
    void windowResized(int width, int height);
    int loopWindow();
    int loopHeadless();
    void handleEvents(bool& quit);

    Options m_options;
    std::string m_resourcesDir, m_dataDir, m_cacheDir;
    std::unique_ptr<engine::SdlEventPump> m_events;  // made at the first frame's events
    bool m_quitAsked = false;
    bool m_videoStarted = false;
    bool m_eventsStarted = false;
    bool m_alreadyRunning = false;  // another copy holds the data folder
    InstanceLock m_lock;
};

}  // namespace lianzi::desktop
