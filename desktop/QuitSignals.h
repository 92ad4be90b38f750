#pragma once
// SIGTERM and SIGINT (a session ending, Ctrl-C) close the program as the window's close button
// does: the handler only notes the request, and the frame loop ends the director at the next
// frame, so the saves under way are finished before the program exits.

namespace lianzi::desktop {

// Installs the handlers (once; later calls do nothing).
void installQuitSignals();
// True once either signal arrived.
bool quitRequested();
// Forgets an earlier request (tests).
void clearQuitRequest();

}  // namespace lianzi::desktop
