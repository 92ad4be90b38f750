#pragma once
// The one seam between the desktop host and the app: called once the back ends are up, it runs the
// first scene on the director.

namespace lianzi::desktop {

class DesktopApp;

void runFirstScene(DesktopApp& app);

}  // namespace lianzi::desktop
