#pragma once
// The desktop host: SDL window (or the offscreen renderer with --headless), the event loop, the
// mouse as one finger, Escape/Backspace as the back key, minimise/restore as background and
// foreground, and the frame loop at the director's animation interval.

#include <functional>
#include <string>

#include "desktop/CommandLine.h"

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

    const Options& options() const { return m_options; }
    const std::string& resourcesDir() const { return m_resourcesDir; }
    const std::string& dataDir() const { return m_dataDir; }
    const std::string& cacheDir() const { return m_cacheDir; }

    // Called when the window is minimised / restored (the app sets them; by default the frame loop
    // stops and starts).
    std::function<void()> onEnterBackground;
    std::function<void()> onEnterForeground;

private:
    bool setUp();
    int loopWindow();
    int loopHeadless();
    void handleEvents(bool& quit);

    Options m_options;
    std::string m_resourcesDir, m_dataDir, m_cacheDir;
    bool m_mouseDown = false;
    bool m_background = false;
    bool m_videoStarted = false;
};

}  // namespace lianzi::desktop
