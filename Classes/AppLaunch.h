#pragma once
// The start of the app, the same for every program that runs it (the desktop window, the browser
// page): installs the host the program made, puts the settings store in the app's own folder
// beside its records, and runs the launch handler, which shows the first scene. The program has set
// up the director, the search path and its other back ends (renderer, audio, HTTP) before.

#include <memory>

class AppDelegate;

namespace engine {
class Host;
}

// This build's settings, as the host reports them (CMake: LIANZI_APP_VERSION, LIANZI_PACKAGE_NAME).
extern const char* const kAppVersion;
extern const char* const kAppPackageName;

// Returns the process's one launch handler, for the program's background and foreground events.
AppDelegate& launchApp(std::unique_ptr<engine::Host> host);
