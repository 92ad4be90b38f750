#include "desktop/QuitSignals.h"

#include <signal.h>

namespace lianzi::desktop {

namespace {

volatile sig_atomic_t s_quit = 0;
bool s_installed = false;

void onQuitSignal(int) {
    s_quit = 1;
}

}  // namespace

void installQuitSignals() {
    if (s_installed) return;
    s_installed = true;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls go on: the request is looked at once a frame.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool quitRequested() {
    return s_quit != 0;
}

void clearQuitRequest() {
    s_quit = 0;
}

}  // namespace lianzi::desktop
